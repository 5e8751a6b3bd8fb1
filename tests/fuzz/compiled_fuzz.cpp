// Fuzz target: the compiled terminfo parser on arbitrary bytes, read whole
// and through a small buffer; a parsed entry's colour strings are expanded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "harness/term/terminfo/parm.hpp"
#include "harness/term/terminfo/parser/compiled.hpp"

namespace {

using namespace harness::term::terminfo;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MemoryReader whole(bytes);
  const auto info = parser::compiled::parse(whole);

  // Buffering must not change the outcome.
  MemoryReader inner(bytes);
  BufferedReader buffered(inner, 7);
  require(parser::compiled::parse(buffered) == info);
  if (!info) {
    require(!info.error().empty());
    return 0;
  }

  require(info->booleans.size() <= 44 && info->numbers.size() <= 39 && info->strings.size() <= 414);
  for (const auto& [name, value] : info->strings) require(value.size() < size);
  for (const char* name : {"setaf", "sgr0", "sgr", "op"}) {
    const std::string* cap = info->string_cap(name);
    if (cap == nullptr) continue;
    parm::Variables vars;
    const parm::Param params[] = {1, 9, 200};
    (void)parm::expand(*cap, params, vars);
  }
  return 0;
}
