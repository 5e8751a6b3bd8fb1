// The layer library's view of the thread running a Catch2 body: its open
// generators, unscoped notes and [!mayfail]. Not for test files, which
// reach this state through run_state.hpp's functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness/check/section.hpp"
#include "harness/support/source_place.hpp"

namespace harness::catch2_layer {

// A GENERATE whose value's section is open in this run.
struct OpenGenerator {
  std::unique_ptr<check::detail::Section> section;
  std::size_t next_index = 0;  // the value after this one
  bool has_next = false;
  support::SourcePlace where;
};

// The calling thread's run of a Catch2 body. Owner: the thread running the
// test; no lock (each thread has its own).
struct ThreadRun {
  bool may_fail = false;                    // [!mayfail]: failures are shown, not counted
  std::vector<std::string> unscoped;        // UNSCOPED_INFO texts awaiting the next assertion
  std::vector<OpenGenerator> generators;    // innermost last
  std::uint32_t random_generators = 0;      // random() generators made in this run
  bool pass_ended_early = false;            // an exception left a section in this run
};

ThreadRun& thread_run();

// The UNSCOPED_INFO texts waiting for this assertion; none wait after.
std::vector<std::string> take_unscoped();

// Sets up the thread's state for one run of a body and closes what the run
// left open.
class RunScope {
 public:
  explicit RunScope(bool may_fail);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  std::size_t depth_ = 0;
};

}  // namespace harness::catch2_layer
