// panic(), the call that fails a test body, apart from the hook machinery of
// panic.hpp so that test files include only this.
#pragma once

#include <string>

#include "harness/support/source_place.hpp"

namespace harness::platform {

// Runs the panic hook, then throws Panic (see panic.hpp). When bodies abort
// on panic (set_panic_aborts), runs the hook with can_unwind false and aborts.
[[noreturn]] void panic(std::string message, support::SourcePlace where = support::SourcePlace::current());

}  // namespace harness::platform
