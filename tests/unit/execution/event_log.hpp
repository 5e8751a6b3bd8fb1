// Shared by the execution tests: building test records, and a run-loop
// callback that records every event in a short text form so that whole
// event sequences compare as lists of lines.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "harness/execution/run_tests.hpp"
#include "harness/model/event.hpp"
#include "harness/support/io_error.hpp"

namespace harness::execution::testing {

inline std::string result_text(const model::TestResult& result) {
  using Kind = model::TestResult::Kind;
  switch (result.kind) {
    case Kind::Ok: return "ok";
    case Kind::Failed: return "failed";
    case Kind::FailedWithMessage: return "failed: " + result.message;
    case Kind::Ignored: return "ignored";
    case Kind::Bench: return "bench";
    case Kind::TimedFailed: return "timed failed";
  }
  return "?";
}

// "filtered 3", "run 2", "start a", "result a ok", "timeout a".
inline std::string describe(const model::TestEvent& event) {
  struct Visitor {
    std::string operator()(const model::event::FilteredOut& e) const { return "filtered " + std::to_string(e.count); }
    std::string operator()(const model::event::RunStart& e) const { return "run " + std::to_string(e.test_count); }
    std::string operator()(const model::event::TestStart& e) const {
      return "start " + std::string(e.desc.name.as_slice());
    }
    std::string operator()(const model::event::Timeout& e) const {
      return "timeout " + std::string(e.desc.name.as_slice());
    }
    std::string operator()(const model::event::Result& e) const {
      return "result " + std::string(e.completed.desc.name.as_slice()) + " " + result_text(e.completed.result);
    }
  };
  return std::visit(Visitor{}, event);
}

// Records the events of one run. The run loop calls the callback only on the
// thread that called it, so the log needs no lock; the callback checks that.
class EventLog {
 public:
  std::vector<std::string> lines;
  std::vector<model::CompletedTest> results;
  std::optional<model::event::RunStart> run_start;
  // Called with each event after it is recorded.
  std::function<void(const model::TestEvent&)> on_event;
  // When set, the callback returns `error` for event number `fail_at`.
  std::optional<std::size_t> fail_at;
  support::IoError error = support::IoError::custom(support::IoErrorKind::Other, "callback refused");

  EventCallback callback() {
    return [this, caller = std::this_thread::get_id()](model::TestEvent event) -> support::IoResult<void> {
      EXPECT_EQ(std::this_thread::get_id(), caller) << "event delivered on another thread";
      const std::size_t index = lines.size();
      lines.push_back(describe(event));
      if (auto* result = std::get_if<model::event::Result>(&event)) results.push_back(result->completed);
      if (auto* start = std::get_if<model::event::RunStart>(&event)) run_start = *start;
      if (on_event) on_event(event);
      if (fail_at && *fail_at == index) return support::io_fail(error);
      return {};
    };
  }

  std::size_t count_prefix(const std::string& prefix) const {
    std::size_t count = 0;
    for (const auto& line : lines) count += line.starts_with(prefix) ? 1 : 0;
    return count;
  }
};

// A one-shot signal between a test body and the test; waiting gives up after
// `limit` so that a broken run loop fails the test instead of hanging it.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  bool wait(std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;  // guards open_
  std::condition_variable opened_;
  bool open_ = false;
};

inline model::TestDescAndFn make_test(std::string name, model::TestFn fn, bool ignore = false) {
  model::TestDesc desc;
  desc.name = model::TestName::owned_name(std::move(name));
  desc.ignore = ignore;
  return model::TestDescAndFn{std::move(desc), std::move(fn)};
}

inline model::TestFn passing() {
  return model::TestFn::static_test([]() -> model::TestOutcome { return {}; });
}

inline model::TestFn failing() {
  return model::TestFn::static_test([]() -> model::TestOutcome { return std::unexpected(std::string("no")); });
}

inline cli::TestOpts opts_with_threads(std::size_t threads) {
  cli::TestOpts opts;
  opts.test_threads = threads;
  return opts;
}

}  // namespace harness::execution::testing
