// One run of a Catch2 test body (one path through its sections and
// generators): what ends it early, the state it keeps on its thread, and
// the sections that SECTION and GENERATE open. Sections are the harness's
// own, so the body runs once per leaf path; each value of a generator is a
// section that stays open until the scope that holds the GENERATE ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/check/section.hpp"
#include "harness/support/source_place.hpp"

namespace harness::catch2_layer {

// Thrown by a failed REQUIRE after its failure is recorded: it ends this run
// of the body, as Catch2 does, and the harness goes on with the next path.
// Not a std::exception, so the test's `catch (const std::exception&)` lets
// it through.
struct AbortRun {};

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

inline ThreadRun& thread_run() {
  static thread_local ThreadRun run;
  return run;
}

// The name of a generator's section for its value at `index` (from 0).
inline std::string generated_name(std::size_t index) { return "generated value " + std::to_string(index + 1); }

// Closes the generator sections opened since `depth`, innermost first.
// A generator with values left gets the section of its next value beside
// the one it leaves, so that a later run takes that value.
inline void close_generators(std::size_t depth) {
  std::vector<OpenGenerator>& open = thread_run().generators;
  while (open.size() > depth) {
    OpenGenerator generator = std::move(open.back());
    open.pop_back();
    generator.section.reset();
    // This run has entered a sibling already, so the new section is only
    // recorded, not entered.
    if (generator.has_next) {
      const check::detail::Section next(generated_name(generator.next_index), generator.where);
    }
  }
}

// SECTION(name) or SECTION(name, description): the name.
inline std::string section_name(const std::string& name, const std::string& /*description*/ = {}) { return name; }

// SECTION: a harness section that also closes the generators opened
// inside it before it ends. When an exception (a failed REQUIRE, say) ends
// the pass inside the innermost section, its parent gets another pass, as
// in Catch2: the sections after the failed one were never reached.
class SectionGuard {
 public:
  SectionGuard(const std::string& name, support::SourcePlace where)
      : depth_(thread_run().generators.size()), exceptions_(std::uncaught_exceptions()) {
    section_.emplace(name, where);
  }
  ~SectionGuard() {
    close_generators(depth_);
    const bool entered = static_cast<bool>(*section_);
    section_.reset();
    ThreadRun& run = thread_run();
    if (entered && std::uncaught_exceptions() > exceptions_ && !run.pass_ended_early) {
      run.pass_ended_early = true;
      check::detail::request_another_pass();
    }
  }
  SectionGuard(const SectionGuard&) = delete;
  SectionGuard& operator=(const SectionGuard&) = delete;
  explicit operator bool() const { return static_cast<bool>(*section_); }

 private:
  std::optional<check::detail::Section> section_;
  std::size_t depth_;
  int exceptions_;
};

// Sets up the thread's state for one run of a body and closes what the run
// left open.
class RunScope {
 public:
  explicit RunScope(bool may_fail) {
    ThreadRun& run = thread_run();
    run.may_fail = may_fail;
    run.unscoped.clear();
    run.random_generators = 0;
    run.pass_ended_early = false;
    depth_ = run.generators.size();
  }
  ~RunScope() {
    close_generators(depth_);
    thread_run().may_fail = false;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  std::size_t depth_ = 0;
};

}  // namespace harness::catch2_layer
