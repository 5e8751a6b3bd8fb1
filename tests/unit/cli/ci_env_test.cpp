// The CI variables: the shard pair and the three file paths.
#include "harness/cli/ci_env.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/unit/cli/test_support.hpp"

namespace harness::cli {
namespace {

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Every variable these tests set. Each test unsets all of them first, so a value in the runner's
// own environment cannot change a result.
constexpr const char* kVariables[] = {"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE",
                                      "XML_OUTPUT_FILE", "TEST_PREMATURE_EXIT_FILE", "HARNESS_REPEAT"};

// Setting nullopt unsets the variable for the lifetime of the guard.
void clean(testing::EnvGuard& env) {
  for (const char* name : kVariables) env.set(name, std::nullopt);
}

TEST(ReadCiEnv, NothingSetIsAPlainRun) {
  testing::EnvGuard env;
  clean(env);
  EXPECT_EQ(read_ci_env(), CiOptions{});
}

TEST(ReadCiEnv, ReadsTheShardPair) {
  struct Case {
    const char* total;
    const char* index;
    Shard shard;
  };
  // A Shard is {index, total}, so "7" and "6" give {6, 7}. A leading '+' and leading zeros are
  // accepted: "+3" and "01" give {1, 3}.
  for (const Case& c : {Case{"1", "0", {0, 1}}, Case{"7", "6", {6, 7}}, Case{"+3", "01", {1, 3}}}) {
    testing::EnvGuard env;
    clean(env);
    env.set("TEST_TOTAL_SHARDS", c.total);
    env.set("TEST_SHARD_INDEX", c.index);
    EXPECT_EQ(read_ci_env().shard, c.shard) << c.total << " " << c.index;
  }
}

TEST(ReadCiEnv, MalformedShardsPanicWithTheValueQuoted) {
  struct Case {
    Env env;
    std::string message;
  };
  // Each message quotes the raw value between backticks. A total of 0 is refused, and so is a
  // leading space. The index must be below the total, and neither variable may be given without
  // the other.
  const Case cases[] = {
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `0`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", ""}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is ``, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "three"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `three`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", " 1"}},
       "TEST_SHARD_INDEX is ` 1`, should be a non-negative integer."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       "TEST_SHARD_INDEX is `3`, should be less than TEST_TOTAL_SHARDS (3)."},
      {{{"TEST_SHARD_INDEX", "0"}}, "TEST_SHARD_INDEX is set, but TEST_TOTAL_SHARDS is not."},
      {{{"TEST_TOTAL_SHARDS", "2"}}, "TEST_TOTAL_SHARDS is set, but TEST_SHARD_INDEX is not."},
  };
  for (const Case& c : cases) {
    testing::EnvGuard env;
    clean(env);
    for (const auto& [name, value] : c.env) env.set(name, value);
    // panic_message runs the lambda and returns the text of the panic it raises.
    EXPECT_EQ(testing::panic_message([] { (void)read_ci_env(); }), c.message);
  }
}

TEST(ReadCiEnv, RepeatTakesACountOrUntilFailAndACount) {
  struct Case {
    const char* value;
    std::uint64_t rounds;
    bool until_fail;
  };
  // An empty value means one round, the same as an unset variable.
  const Case cases[] = {{"", 1, false}, {"1", 1, false}, {"7", 7, false}, {"until-fail:1", 1, true},
                        {"until-fail:250", 250, true}};
  for (const Case& c : cases) {
    testing::EnvGuard env;
    clean(env);
    env.set("HARNESS_REPEAT", c.value);
    const CiOptions ci = read_ci_env();
    EXPECT_EQ(ci.repeat_rounds, c.rounds) << c.value;
    EXPECT_EQ(ci.repeat_until_fail, c.until_fail) << c.value;
  }
  // Zero counts, signs, spaces, a missing or zero count after "until-fail:", and any other
  // spelling or order all get the same message.
  for (const char* value : {"0", "x", "-1", " 3", "until-fail:", "until-fail:0", "until-fail", "until-fail:x",
                            "3:until-fail", "until_fail:3"}) {
    testing::EnvGuard env;
    clean(env);
    env.set("HARNESS_REPEAT", value);
    EXPECT_EQ(testing::panic_message([] { (void)read_ci_env(); }),
              std::string("HARNESS_REPEAT is `") + value +
                  "`, should be a positive number of rounds, or `until-fail:` and one.");
  }
}

// A relative path is joined to the working directory. An absolute one is kept as it is, and an
// empty one becomes nullopt. With no shard variables set, shard stays nullopt.
TEST(ReadCiEnv, FilePathsAreMadeAbsoluteAndEmptyMeansUnset) {
  testing::EnvGuard env;
  clean(env);
  env.set("TEST_SHARD_STATUS_FILE", "/tmp/status");
  env.set("XML_OUTPUT_FILE", "out dir/test.xml");
  env.set("TEST_PREMATURE_EXIT_FILE", "");
  const CiOptions ci = read_ci_env();
  EXPECT_EQ(ci.shard_status_file, "/tmp/status");
  // Relative to where the run started, whatever directory a test moves to.
  char here[4096];
  // getcwd returns nullptr if the path does not fit in the buffer. The assertion then ends the
  // test before the comparison.
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(ci.xml_output_file, std::string(here) + "/out dir/test.xml");
  EXPECT_EQ(ci.premature_exit_file, std::nullopt);
  EXPECT_EQ(ci.shard, std::nullopt);
}

}  // namespace
}  // namespace harness::cli
