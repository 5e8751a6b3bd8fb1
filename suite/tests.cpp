#include "suite/tests.hpp"

namespace suite {

// This build registers no tests; keep entries sorted by name when adding.
std::span<const harness::model::TestDescAndFn* const> tests() { return {}; }

}  // namespace suite
