// The entry of a process started for one death check. Library-internal.
#pragma once

#include "harness/entry/test_main.hpp"

namespace harness::entry {

// When this process was started for a death check, runs the test named in
// its environment up to that check, whose statement ends the process; never
// returns then. Otherwise returns at once.
void run_death_child_if_asked(StaticTests tests);

// A program with its own main that reaches the test runner while started
// for a death check cannot run the check: ends the process with a message
// instead of running the whole suite again.
void refuse_death_child();

}  // namespace harness::entry
