// Test and benchmark bodies in their six kinds, and the registered pair of
// descriptor and body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "harness/bench/bencher.hpp"
#include "harness/model/test_desc.hpp"

namespace harness::model {

// What a body returns: success, or failure carrying a message.
using TestOutcome = std::expected<void, std::string>;

// A body known before main: a plain function, or a function called with a
// context that lives as long as the program (one body shared by several
// registered cases). Compares equal when both parts match.
template <class... Args>
class StaticFn {
 public:
  using Plain = TestOutcome (*)(Args...);
  using WithContext = TestOutcome (*)(const void* context, Args...);

  // Implicit, so plain functions and captureless lambdas convert as before.
  template <class F>
    requires std::is_convertible_v<F, Plain>
  StaticFn(F fn) : plain_(fn) {}  // NOLINT
  StaticFn(WithContext fn, const void* context) : with_context_(fn), context_(context) {}

  TestOutcome operator()(Args... args) const {
    return plain_ != nullptr ? plain_(args...) : with_context_(context_, args...);
  }
  bool operator==(const StaticFn&) const = default;

 private:
  Plain plain_ = nullptr;
  WithContext with_context_ = nullptr;
  const void* context_ = nullptr;
};

using StaticTestFn = StaticFn<>;
using StaticBenchFn = StaticFn<bench::Bencher&>;
// Called at most once.
using DynamicTestFn = std::move_only_function<TestOutcome()>;
// May be called many times.
using DynamicBenchFn = std::move_only_function<TestOutcome(bench::Bencher&)>;

class TestFn {
 public:
  enum class Kind : std::uint8_t { StaticTest, StaticBench, StaticBenchAsTest, DynamicTest, DynamicBench, DynamicBenchAsTest };

  static TestFn static_test(StaticTestFn fn) { return TestFn(Kind::StaticTest, fn); }
  static TestFn static_bench(StaticBenchFn fn) { return TestFn(Kind::StaticBench, fn); }
  static TestFn static_bench_as_test(StaticBenchFn fn) { return TestFn(Kind::StaticBenchAsTest, fn); }
  static TestFn dynamic_test(DynamicTestFn fn) { return TestFn(Kind::DynamicTest, std::move(fn)); }
  static TestFn dynamic_bench(DynamicBenchFn fn) { return TestFn(Kind::DynamicBench, std::move(fn)); }
  static TestFn dynamic_bench_as_test(DynamicBenchFn fn) { return TestFn(Kind::DynamicBenchAsTest, std::move(fn)); }

  Kind kind() const { return kind_; }
  // OnRight for the two benchmark kinds, None otherwise.
  NamePadMode padding() const { return is_bench() ? NamePadMode::OnRight : NamePadMode::None; }
  // Only StaticBench and DynamicBench are measured as benchmarks.
  bool is_bench() const { return kind_ == Kind::StaticBench || kind_ == Kind::DynamicBench; }
  bool is_static() const {
    return kind_ == Kind::StaticTest || kind_ == Kind::StaticBench || kind_ == Kind::StaticBenchAsTest;
  }

  // A copy of a static body (the same function); only for static kinds.
  TestFn clone_static() const;

  // The benchmark body turned into its single-run test kind; other kinds
  // are returned unchanged.
  TestFn into_bench_as_test() &&;

  // Access to the held body, by kind.
  StaticTestFn static_test_fn() const { return std::get<StaticTestFn>(body_); }
  StaticBenchFn static_bench_fn() const { return std::get<StaticBenchFn>(body_); }
  DynamicTestFn& dynamic_test_fn() { return std::get<DynamicTestFn>(body_); }
  DynamicBenchFn& dynamic_bench_fn() { return std::get<DynamicBenchFn>(body_); }

 private:
  using Body = std::variant<StaticTestFn, StaticBenchFn, DynamicTestFn, DynamicBenchFn>;
  TestFn(Kind kind, StaticTestFn fn) : body_(fn), kind_(kind) {}
  TestFn(Kind kind, StaticBenchFn fn) : body_(fn), kind_(kind) {}
  TestFn(Kind kind, DynamicTestFn fn) : body_(std::move(fn)), kind_(kind) {}
  TestFn(Kind kind, DynamicBenchFn fn) : body_(std::move(fn)), kind_(kind) {}

  // The kind may sit in the body's padding: a suite holds a body per test.
  [[no_unique_address]] Body body_;
  Kind kind_;
};

// The registered pair; owned by whoever holds it and moved along the run.
struct TestDescAndFn {
  TestDesc desc;
  TestFn testfn;
};

// A run-time index of a test, unique within a run.
using TestId = std::size_t;

}  // namespace harness::model
