// The per-thread state of a Catch2 body's run: the generators whose value
// sections are open, UNSCOPED_INFO's texts, and how sections and generators
// close.
#include "harness/catch2_layer/run_state.hpp"

#include <exception>
#include <utility>
#include <vector>

#include "harness/catch2_layer/thread_run.hpp"

namespace harness::catch2_layer {
namespace {

// The section of a GENERATE's value for the pass's value at `index` (from 0).
std::string generated_name(std::size_t index) { return "generated value " + std::to_string(index + 1); }

// Closes the generator sections opened since `depth`, innermost first.
// A generator with values left gets the section of its next value beside
// the one it leaves, so that a later run takes that value.
void close_generators(std::size_t depth) {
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

}  // namespace

ThreadRun& thread_run() {
  static thread_local ThreadRun run;
  return run;
}

std::uint32_t& rng_seed() {
  static std::uint32_t seed = 0;
  return seed;
}

SectionGuard::SectionGuard(std::string_view name, support::SourcePlace where)
    : depth_(thread_run().generators.size()), exceptions_(std::uncaught_exceptions()) {
  section_.emplace(name, where);
}

SectionGuard::~SectionGuard() {
  close_generators(depth_);
  const bool entered = static_cast<bool>(*section_);
  section_.reset();
  ThreadRun& run = thread_run();
  if (entered && std::uncaught_exceptions() > exceptions_ && !run.pass_ended_early) {
    run.pass_ended_early = true;
    check::detail::request_another_pass();
  }
}

GeneratedSection::GeneratedSection(std::size_t index, support::SourcePlace where)
    : section_(std::make_unique<check::detail::Section>(generated_name(index), where)),
      index_(index),
      where_(where),
      entered_(static_cast<bool>(*section_)) {}

GeneratedSection::~GeneratedSection() = default;

void GeneratedSection::keep(bool has_next) {
  thread_run().generators.push_back(OpenGenerator{std::move(section_), index_ + 1, has_next, where_});
}

void add_unscoped(std::string text) { thread_run().unscoped.push_back(std::move(text)); }

std::uint64_t next_random_seed() {
  const std::uint32_t n = thread_run().random_generators++;
  return (static_cast<std::uint64_t>(rng_seed()) << 32) | n;
}

RunScope::RunScope(bool may_fail) {
  ThreadRun& run = thread_run();
  run.may_fail = may_fail;
  run.unscoped.clear();
  run.random_generators = 0;
  run.pass_ended_early = false;
  depth_ = run.generators.size();
}

RunScope::~RunScope() {
  close_generators(depth_);
  thread_run().may_fail = false;
}

}  // namespace harness::catch2_layer
