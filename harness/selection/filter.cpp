// The filtering passes and the numbering of a run's records. Every pass is
// one erase-remove sweep: linear, in place, order-keeping.
#include "harness/selection/filter.hpp"

#include <algorithm>
#include <string_view>

#include "harness/selection/shard.hpp"

namespace harness::selection {
namespace {

// With substring matching, an empty pattern matches every name, because find of an empty string
// returns 0.
bool matches_any(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
  });
}

}  // namespace

// Each pass runs over what the earlier passes kept. A skip therefore only removes tests, and
// ignore handling only sees the tests that survived.
std::vector<TestDescAndFn> filter_tests(const cli::TestOpts& opts, std::vector<TestDescAndFn> tests) {
  const auto name_of = [](const TestDescAndFn& test) { return test.desc.name.as_slice(); };

  if (!opts.filters.empty()) {
    // Several filters act as alternatives. Filters {"io", "net"} keep both "io::read" and
    // "net::tcp".
    std::erase_if(tests, [&](const TestDescAndFn& test) {
      return !matches_any(name_of(test), opts.filters, opts.filter_exact);
    });
  }
  if (!opts.skip.empty()) {
    std::erase_if(tests,
                  [&](const TestDescAndFn& test) { return matches_any(name_of(test), opts.skip, opts.filter_exact); });
  }
  if (opts.exclude_should_panic) {
    std::erase_if(tests, [](const TestDescAndFn& test) {
      return test.desc.should_panic.kind != model::ShouldPanicMode::Kind::No;
    });
  }
  // Yes clears every ignore flag so ignored tests run along with the rest. Only first drops the
  // tests not marked ignored, then clears the flag so the survivors actually run.
  switch (opts.run_ignored) {
    case cli::RunIgnored::Yes:
      for (TestDescAndFn& test : tests) test.desc.ignore = false;
      break;
    case cli::RunIgnored::Only:
      std::erase_if(tests, [](const TestDescAndFn& test) { return !test.desc.ignore; });
      for (TestDescAndFn& test : tests) test.desc.ignore = false;
      break;
    case cli::RunIgnored::No:
      break;
  }
  return tests;
}

std::vector<TestDescAndFn> convert_benchmarks_to_tests(std::vector<TestDescAndFn> tests) {
  for (TestDescAndFn& test : tests) test.testfn = std::move(test.testfn).into_bench_as_test();
  return tests;
}

void FilteredTests::add_bench(model::TestDesc desc, model::TestFn testfn) {
  // The id is read before the increment, so benches and tests draw from one sequence with no gaps
  // or repeats.
  benches.emplace_back(next_id, TestDescAndFn{std::move(desc), std::move(testfn)});
  ++next_id;
}

FilteredTests make_filtered_tests(const cli::TestOpts& opts, std::vector<TestDescAndFn> tests) {
  tests = filter_tests(opts, std::move(tests));
  if (opts.ci.shard) tests = shard_tests(*opts.ci.shard, std::move(tests));
  if (!opts.bench_benchmarks) tests = convert_benchmarks_to_tests(std::move(tests));

  FilteredTests filtered;
  filtered.tests.ids.reserve(tests.size());
  // Tests move towards the front of their own vector; benchmarks leave it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    TestDescAndFn& test = tests[i];
    test.desc.name = test.desc.name.with_padding(test.testfn.padding());
    if (test.testfn.is_bench()) {
      filtered.add_bench(std::move(test.desc), std::move(test.testfn));
      continue;
    }
    // Ids follow input order across both kinds: for [test, bench, test], the tests get 0 and 2 and
    // the bench gets 1.
    filtered.tests.ids.push_back(filtered.next_id++);
    // kept never passes i, so slot kept holds a record already moved into an earlier slot or out
    // to benches.
    if (kept != i) tests[kept] = std::move(test);
    ++kept;
  }
  // Dropping the moved-from tail gives ids and records the same length.
  tests.erase(tests.begin() + static_cast<std::ptrdiff_t>(kept), tests.end());
  filtered.tests.records = std::move(tests);
  return filtered;
}

}  // namespace harness::selection
