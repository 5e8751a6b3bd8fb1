#include "harness/entry/registry.hpp"

#include <algorithm>
#include <vector>

#include "harness/entry/test_main.hpp"
#include "harness/platform/capture.hpp"

namespace harness::entry {

namespace {

// Filled during static initialisation, read after main starts; never freed.
std::vector<const model::TestDescAndFn*>& registry() {
  static auto* records = new std::vector<const model::TestDescAndFn*>;
  return *records;
}

}  // namespace

Registration::Registration(std::string_view name, TestAttrs attrs, model::TestFn fn, std::source_location where) {
  model::TestDesc desc;
  desc.name = model::TestName::static_name(name);
  desc.ignore = attrs.ignore;
  if (attrs.ignore_message != nullptr) desc.ignore_message = attrs.ignore_message;
  desc.source_file = where.file_name();
  desc.start_line = desc.end_line = where.line();
  desc.start_col = desc.end_col = where.column();
  desc.should_panic = attrs.should_panic;
  desc.compile_fail = attrs.compile_fail;
  desc.no_run = attrs.no_run;
  desc.test_type = attrs.kind;
  registry().push_back(new model::TestDescAndFn{std::move(desc), std::move(fn)});
}

std::span<const model::TestDescAndFn* const> registered_tests() {
  auto& records = registry();
  std::stable_sort(records.begin(), records.end(), [](const auto* a, const auto* b) {
    return a->desc.name.as_slice() < b->desc.name.as_slice();
  });
  return records;
}

int main_registered(int argc, char** argv) {
  test_main_static(argc, argv, registered_tests());
  return 0;
}

int main_registered_abort(int argc, char** argv) {
  test_main_static_abort(argc, argv, registered_tests());
  return 0;
}

model::TestOutcome detail::report_outcome(model::TestOutcome outcome) {
  if (!outcome) platform::write_stderr("Error: " + outcome.error() + "\n");
  return outcome;
}

}  // namespace harness::entry
