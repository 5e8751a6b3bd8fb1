// Reading of the CI variables; the only place that looks at them.
#include "harness/cli/ci_env.hpp"

#include <string>

#include "harness/platform/env.hpp"
#include "harness/platform/file.hpp"
#include "harness/platform/panic.hpp"
#include "harness/support/numbers.hpp"

namespace harness::cli {
namespace {

// Made absolute now: a test that changes directory must not move the
// files the harness writes or removes at the end.
std::optional<std::string> path_var(const char* name) {
  auto value = platform::env_var(name);
  if (!value || value->empty()) return std::nullopt;
  return platform::absolute_path(*value);
}

std::optional<Shard> read_shard() {
  const auto total_text = platform::env_var("TEST_TOTAL_SHARDS");
  const auto index_text = platform::env_var("TEST_SHARD_INDEX");
  if (!total_text && !index_text) return std::nullopt;
  if (!total_text) platform::panic("TEST_SHARD_INDEX is set, but TEST_TOTAL_SHARDS is not.");
  if (!index_text) platform::panic("TEST_TOTAL_SHARDS is set, but TEST_SHARD_INDEX is not.");
  const auto total = support::parse_nonzero_u64(*total_text);
  if (!total) platform::panic("TEST_TOTAL_SHARDS is `" + *total_text + "`, should be a positive integer.");
  const auto index = support::parse_u64(*index_text);
  if (!index) platform::panic("TEST_SHARD_INDEX is `" + *index_text + "`, should be a non-negative integer.");
  if (*index >= *total) {
    platform::panic("TEST_SHARD_INDEX is `" + *index_text + "`, should be less than TEST_TOTAL_SHARDS (" +
                    *total_text + ").");
  }
  return Shard{static_cast<std::size_t>(*index), static_cast<std::size_t>(*total)};
}

// An extension: a run that selects no test is an error instead of a pass,
// so a CI line whose filters match nothing cannot pass silently.
bool read_no_tests() {
  const auto value = platform::env_var("HARNESS_NO_TESTS");
  if (!value || value->empty() || *value == "ok") return false;
  if (*value == "error") return true;
  platform::panic("HARNESS_NO_TESTS is `" + *value + "`, should be `error` or `ok`.");
}

// An extension: the selected tests run again and again, to catch a test
// that fails only sometimes.
void read_repeat(CiOptions& ci) {
  const auto value = platform::env_var("HARNESS_REPEAT");
  if (!value || value->empty()) return;
  constexpr std::string_view until_fail = "until-fail:";
  std::string_view count = *value;
  if (count.starts_with(until_fail)) {
    count.remove_prefix(until_fail.size());
    ci.repeat_until_fail = true;
  }
  const auto rounds = support::parse_nonzero_u64(count);
  if (!rounds) {
    platform::panic("HARNESS_REPEAT is `" + *value +
                    "`, should be a positive number of rounds, or `until-fail:` and one.");
  }
  ci.repeat_rounds = *rounds;
}

// An extension: the time limit of tests that set none themselves.
std::uint64_t read_default_timeout() {
  const auto value = platform::env_var("HARNESS_TEST_TIMEOUT_MS");
  if (!value || value->empty()) return 0;
  const auto limit = support::parse_u64(*value);
  if (!limit) {
    platform::panic("HARNESS_TEST_TIMEOUT_MS is `" + *value +
                    "`, should be a number of milliseconds (0 for no limit).");
  }
  return *limit;
}

}  // namespace

CiOptions read_ci_env() {
  CiOptions ci;
  ci.shard = read_shard();
  ci.shard_status_file = path_var("TEST_SHARD_STATUS_FILE");
  ci.xml_output_file = path_var("XML_OUTPUT_FILE");
  ci.premature_exit_file = path_var("TEST_PREMATURE_EXIT_FILE");
  ci.no_tests_is_error = read_no_tests();
  read_repeat(ci);
  ci.default_timeout_ms = read_default_timeout();
  return ci;
}

}  // namespace harness::cli
