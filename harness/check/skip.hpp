// Skipping at run time: HARNESS_SKIP(parts...) ends the running test as
// ignored, with the parts' text as the reason. Checks that failed before it
// still fail the test. Compiles as C++17 and C++20.
#pragma once

#include <string>
#include <string_view>

#include "harness/check/message.hpp"
#include "harness/support/source_place.hpp"

namespace harness::check::detail {

// What HARNESS_SKIP throws. Not a std::exception, so that test code's own
// `catch (const std::exception&)` lets it through; the test body's wrapper
// catches it.
struct Skipped {
  std::string reason;
  support::SourcePlace where;
};

[[noreturn]] void skip_now(support::SourcePlace where, std::string_view reason);

}  // namespace harness::check::detail

#define HARNESS_SKIP(...)                                                       \
  ::harness::check::detail::skip_now(::harness::support::SourcePlace::current(), \
                                     ::harness::check::detail::message_text(__VA_ARGS__))
