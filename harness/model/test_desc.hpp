// The descriptor of one registered test or benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "harness/model/test_name.hpp"

namespace harness::model {

// Where a test comes from; selects its time thresholds and JUnit class name.
enum class TestKind : std::uint8_t { Unit, Integration, Doc, Unknown };

// What a test expects of its body.
struct ShouldPanicMode {
  enum class Kind { No, Yes, YesWithMessage };
  Kind kind = Kind::No;
  std::string_view expected;  // the substring a YesWithMessage panic must contain

  static constexpr ShouldPanicMode no() { return {}; }
  static constexpr ShouldPanicMode yes() { return {Kind::Yes, {}}; }
  static constexpr ShouldPanicMode with_message(std::string_view expected) {
    return {Kind::YesWithMessage, expected};
  }
  // Spelled out rather than defaulted so that C++17 test files take it.
  bool operator==(const ShouldPanicMode& other) const { return kind == other.kind && expected == other.expected; }
  bool operator!=(const ShouldPanicMode& other) const { return !(*this == other); }
};

struct TestDesc {
  // The small fields sit together at the end: a suite holds a descriptor
  // per test.
  TestName name = TestName::static_name("");
  std::optional<std::string_view> ignore_message;  // static text
  std::string_view source_file;                     // static text, may be empty
  std::size_t start_line = 0;
  std::size_t start_col = 0;
  std::size_t end_line = 0;
  std::size_t end_col = 0;
  // An extension: the test fails when it runs longer (0: no limit of its
  // own; the run's default applies).
  std::uint64_t timeout_ms = 0;
  ShouldPanicMode should_panic;
  bool ignore = false;
  bool compile_fail = false;
  bool no_run = false;
  TestKind test_type = TestKind::Unknown;

  // The name padded with spaces up to `column` bytes when `mode` is OnRight.
  std::string padded_name(std::size_t column, NamePadMode mode) const;
  // "should panic", "compile fail", "compile" or nothing (always nothing for
  // an ignored test).
  std::optional<std::string_view> test_mode() const;
};

}  // namespace harness::model
