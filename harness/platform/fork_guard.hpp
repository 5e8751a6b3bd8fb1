// A test body may fork() and let the copy run on. The copy then behaves as
// the plain program would: the harness's exit and crash reports stay
// silent in it, it writes to the real standard streams, and when it leaves
// the test body it ends there instead of running the harness's loops.
#pragma once

namespace harness::platform {

// The status a forked copy ends with when the test body failed in it (a
// failed check, a panic, an escaped exception); 0 when the body returned.
inline constexpr int kForkedChildFailureStatus = 101;

// Registers, once, the handler fork() runs in the copy: it marks the copy,
// gives it fresh standard-stream locks and buffer (the original writes what
// its buffer holds) and drops the forking thread's capture.
void install_fork_guard();

// Whether this process is a copy made by fork() after install_fork_guard.
// One atomic load.
bool in_forked_child();

// Ends a forked copy that left its test body: status 0, or
// kForkedChildFailureStatus when the body failed. Flushes standard output
// and the C streams; runs no exit handlers or destructors, which belong to
// the original's state.
[[noreturn]] void end_forked_child(bool failed);

}  // namespace harness::platform
