// A benchmark of datekit: run with `--bench`; a plain run executes it once
// as a test.
#include "datekit/date.hpp"
#include "harness/harness.hpp"

HARNESS_BENCH("iso::parse_and_format", b) {
  const std::string text = "2024-02-29";
  b.bytes = text.size();
  b.iter([&] { return datekit::to_iso(*datekit::parse_iso(text)); });
}
