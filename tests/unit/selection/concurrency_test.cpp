// The worker count: VREK_TEST_THREADS, else the processors available.
#include "harness/selection/concurrency.hpp"

#include <gtest/gtest.h>

#include "harness/platform/system.hpp"
#include "tests/unit/cli/test_support.hpp"

namespace harness::selection {
namespace {

// Sets VREK_TEST_THREADS for each case through EnvGuard and checks get_concurrency: a leading plus
// and leading zeros are accepted, while zero, empty text, a sign alone or a minus, surrounding
// spaces, letters and a value too large to parse panic with the value quoted. When the variable is
// unset or not valid UTF-8, the count falls back to available_cpus, with zero raised to one.
TEST(GetConcurrency, ReadsAPositiveIntegerFromTheEnvironment) {
  struct Case {
    const char* value;
    std::size_t threads;
  };
  for (const Case& c : {Case{"4", 4}, Case{"+4", 4}, Case{"1", 1}, Case{"0010", 10}}) {
    testing::EnvGuard env;
    env.set("VREK_TEST_THREADS", c.value);
    EXPECT_EQ(get_concurrency(), c.threads) << c.value;
  }
}

TEST(GetConcurrency, MalformedValuesPanicWithTheValueQuoted) {
  for (const char* value : {"0", "", "four", "-1", "+", " 4", "4 ", "18446744073709551616"}) {
    testing::EnvGuard env;
    env.set("VREK_TEST_THREADS", value);
    EXPECT_EQ(testing::panic_message([] { get_concurrency(); }),
              "VREK_TEST_THREADS is `" + std::string(value) + "`, should be a positive integer.");
  }
}

TEST(GetConcurrency, WithoutTheVariableCountsAvailableProcessors) {
  const std::size_t cpus = platform::available_cpus();
  const std::size_t expected = cpus == 0 ? 1 : cpus;
  testing::EnvGuard env;
  env.set("VREK_TEST_THREADS", std::nullopt);
  EXPECT_EQ(get_concurrency(), expected);
  // A value that is not valid UTF-8 counts as absent rather than malformed.
  env.set("VREK_TEST_THREADS", "\xFF\xFE");
  EXPECT_EQ(get_concurrency(), expected);
  EXPECT_GE(get_concurrency(), 1u);
}

}  // namespace
}  // namespace harness::selection
