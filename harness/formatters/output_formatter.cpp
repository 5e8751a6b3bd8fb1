/*
 * Adds the separator line placed before a test's captured standard error in a shared text buffer.
 */
#include "harness/formatters/output_formatter.hpp"

namespace harness::formatters {

void write_stderr_delimiter(std::string& buffer, const model::TestName& name) {
  if (!buffer.empty() && buffer.back() != '\n') buffer.push_back('\n');
  buffer += "---- ";
  buffer += name.as_slice();
  buffer += " stderr ----\n";
}

}  // namespace harness::formatters
