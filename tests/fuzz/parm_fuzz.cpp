// Fuzz target: parameterised-string expansion. The first byte gives the
// number of parameters (mod 10), the next four bytes each give one
// (little-endian), the rest is the capability.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "harness/term/terminfo/parm.hpp"

namespace {

using namespace harness::term::terminfo;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t count = data[0] % 10;
  std::size_t pos = 1;
  std::vector<parm::Param> params;
  for (; count > 0 && pos + 4 <= size; --count, pos += 4) {
    const std::uint32_t raw = std::uint32_t{data[pos]} | (std::uint32_t{data[pos + 1]} << 8) |
                              (std::uint32_t{data[pos + 2]} << 16) | (std::uint32_t{data[pos + 3]} << 24);
    params.push_back(static_cast<parm::Param>(raw));
  }
  const std::string_view cap(reinterpret_cast<const char*>(data) + pos, size - pos);

  parm::Variables vars;
  const auto out = parm::expand(cap, params, vars);
  if (out) {
    // One conversion may overshoot the output limit by at most its own size.
    require(out->size() <= parm::max_output + parm::max_width + parm::max_zero_fill + 2);
  } else {
    require(!out.error().empty());
  }

  // Expansion is a pure function of its inputs.
  parm::Variables again_vars;
  require(parm::expand(cap, params, again_vars) == out);
  return 0;
}
