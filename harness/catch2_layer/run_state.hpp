// One run of a Catch2 test body (one path through its sections and
// generators): what ends it early, and the sections that SECTION and
// GENERATE open. Sections are the harness's own, so the body runs once per
// leaf path; each value of a generator is a section that stays open until
// the scope that holds the GENERATE ends. The state behind them lives in
// run_state.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "harness/check/section.hpp"
#include "harness/support/source_place.hpp"

namespace harness::catch2_layer {

// Thrown by a failed REQUIRE after its failure is recorded: it ends this run
// of the body, as Catch2 does, and the harness goes on with the next path.
// Not a std::exception, so the test's `catch (const std::exception&)` lets
// it through.
struct AbortRun {};

// SECTION(name) or SECTION(name, description): the name.
inline std::string_view section_name(std::string_view name, std::string_view /*description*/ = {}) { return name; }

// SECTION: a harness section that also closes the generators opened
// inside it before it ends. When an exception (a failed REQUIRE, say) ends
// the pass inside the innermost section, its parent gets another pass, as
// in Catch2: the sections after the failed one were never reached.
class SectionGuard {
 public:
  SectionGuard(std::string_view name, support::SourcePlace where);
  ~SectionGuard();
  SectionGuard(const SectionGuard&) = delete;
  SectionGuard& operator=(const SectionGuard&) = delete;
  explicit operator bool() const { return static_cast<bool>(*section_); }

 private:
  std::size_t depth_;
  int exceptions_;
  std::optional<check::detail::Section> section_;
};

// The section of a GENERATE's value at `index` (from 0): entered or not,
// and while it lives the pass's view of that value. keep() hands an
// entered one to the pass, open until the scope that holds the GENERATE
// ends; otherwise it closes with this object.
class GeneratedSection {
 public:
  GeneratedSection(std::size_t index, support::SourcePlace where);
  ~GeneratedSection();
  GeneratedSection(const GeneratedSection&) = delete;
  GeneratedSection& operator=(const GeneratedSection&) = delete;
  explicit operator bool() const { return entered_; }
  // `has_next`: the generator has a value after this one.
  void keep(bool has_next);

 private:
  std::unique_ptr<check::detail::Section> section_;
  std::size_t index_;
  support::SourcePlace where_;
  bool entered_;
};

// UNSCOPED_INFO: a text for the thread's next assertion, whatever its result.
void add_unscoped(std::string text);

// The seed of the next random() generator of this pass: the run's seed
// and how many random generators this pass made before it, so values are
// the same on every pass and different for each generator.
std::uint64_t next_random_seed();

// The run's seed for random generators (--rng-seed). Owner: the main
// thread sets it before the tests start; read-only after, no lock.
std::uint32_t& rng_seed();

}  // namespace harness::catch2_layer
