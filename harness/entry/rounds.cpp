/*
 * Runs the suite once, or repeat_rounds times on fresh copies of the static tests, announcing each
 * round and shifting any shuffle seed per round. With one round the tests go straight to the
 * console runner; with more, tests built at run time are refused first. The loop stops on an I/O
 * error, or after the first failing round when repeat_until_fail is set, and yields true only if
 * every round that ran passed.
 */
#include "harness/entry/rounds.hpp"

#include "harness/console/run_console.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/selection/shuffle.hpp"

namespace harness::entry {

namespace {

// Each round runs its own copies: a run consumes the tests it is given.
std::vector<model::TestDescAndFn> copies(const std::vector<model::TestDescAndFn>& tests) {
  std::vector<model::TestDescAndFn> round;
  round.reserve(tests.size());
  // refuse_dynamic has already panicked on any non-static function, so every record here is cloned
  // from a static one.
  for (const auto& test : tests) round.push_back(model::TestDescAndFn{test.desc, test.testfn.clone_static()});
  return round;
}

void refuse_dynamic(const std::vector<model::TestDescAndFn>& tests) {
  for (const auto& test : tests) {
    if (!test.testfn.is_static()) {
      platform::panic("HARNESS_REPEAT runs tests registered in the program only; `" +
                      std::string(test.desc.name.as_slice()) + "` was built at run time and runs once.");
    }
  }
}

// On standard output with a report for people; on standard error beside a
// JSON or JUnit report, which must stay whole.
support::IoResult<void> write_round_line(const cli::TestOpts& opts, std::uint64_t round) {
  const std::string line = "round " + std::to_string(round) + " of " + std::to_string(opts.ci.repeat_rounds) + "\n";
  if (opts.format == cli::OutputFormat::Json || opts.format == cli::OutputFormat::Junit)
    return platform::stderr_write_all(line);
  return platform::stdout_write_all(line);
}

}  // namespace

support::IoResult<bool> run_rounds(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests) {
  if (opts.ci.repeat_rounds == 1) return console::run_tests_console(opts, std::move(tests));
  refuse_dynamic(tests);
  cli::TestOpts round_opts = opts;
  const std::optional<std::uint64_t> first_seed = selection::get_shuffle_seed(opts);
  bool all_passed = true;
  for (std::uint64_t round = 1; round <= opts.ci.repeat_rounds; ++round) {
    // Round 3 with a first seed of 100 shuffles with seed 102: each round gets a different but
    // reproducible order.
    if (first_seed) round_opts.shuffle_seed = *first_seed + (round - 1);
    HARNESS_TRY(write_round_line(opts, round));
    auto passed = console::run_tests_console(round_opts, copies(tests));
    // An I/O error ends all rounds at once and is returned instead of a verdict.
    if (!passed) return passed;
    all_passed = all_passed && *passed;
    if (!*passed && opts.ci.repeat_until_fail) break;
  }
  return all_passed;
}

}  // namespace harness::entry
