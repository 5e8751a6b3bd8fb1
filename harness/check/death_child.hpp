// The child side of death checks, for the program's entry. Library-internal.
#pragma once

#include <cstdint>
#include <string_view>

namespace harness::check {

// The environment that starts a death check's child: the test to run, and
// the number of the check (counted from 1 on the test's thread) to stop at.
inline constexpr const char* kDeathTestVariable = "__HARNESS_DEATH_TEST";
inline constexpr const char* kDeathCheckVariable = "__HARNESS_DEATH_CHECK";

// What a death check's child writes last on its standard error when it
// ends without the statement ending it; the text after it says how.
inline constexpr std::string_view kDeathMarker = "\x1e" "death check: ";
// The status it then exits with (the marker decides, not the status).
inline constexpr int kDeathSurvivedStatus = 1;

// Makes this process the child of death check number `ordinal`: every
// other death check passes at once, and that one runs its statement.
// Called once, before any test code runs.
void enter_death_child(std::uint64_t ordinal);

// Ends a death check's child that did not reach its statement, or whose
// statement came back: the marker with `why`, then kDeathSurvivedStatus.
[[noreturn]] void end_death_child(std::string_view why);

// The count of death checks this thread's test has reached starts again
// (at each test's start).
void reset_death_checks();

}  // namespace harness::check
