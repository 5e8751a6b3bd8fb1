// What a finished test reports, and the events the run loop sends to the
// console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "harness/model/test_fn.hpp"
#include "harness/model/test_result.hpp"

namespace harness::model {

// Moved from a worker to the run loop, then into the Result event.
struct CompletedTest {
  TestId id = 0;
  TestDesc desc;
  TestResult result;
  std::optional<TestExecTime> exec_time;
  std::string stdout;  // the captured output; empty when nothing was captured
};

namespace event {

struct RunStart {
  std::size_t test_count = 0;
  std::optional<std::uint64_t> shuffle_seed;
};
struct TestStart {
  TestDesc desc;
};
struct Result {
  CompletedTest completed;
};
struct Timeout {
  TestDesc desc;
};
struct FilteredOut {
  std::size_t count = 0;
};

}  // namespace event

using TestEvent = std::variant<event::RunStart, event::TestStart, event::Result, event::Timeout, event::FilteredOut>;

}  // namespace harness::model
