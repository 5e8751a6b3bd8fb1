// The text a check's caller adds to a failure: parts concatenated, strings
// as written and other values printed. Check macros take such parts after
// their operands (HARNESS_CHECK_EQ(a, b, "while parsing ", name)) and show
// them as a `note:` line under the failure. Compiles as C++17 and C++20.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "harness/check/printer.hpp"

namespace harness::check::detail {

// In a check's message, a part that is an object callable with no arguments
// (a lambda) stands for its result, so that costly text is built only when
// it is shown.
template <class T, class = void>
inline constexpr bool DeferredPart = false;
template <class T>
inline constexpr bool DeferredPart<T, std::enable_if_t<std::is_class_v<T> && std::is_invocable_v<const T&>>> =
    !std::is_void_v<std::invoke_result_t<const T&>>;

template <class T>
void append_note(std::string& out, const T& value) {
  if constexpr (StringLike<T>) {
    // A null C string reads as the printer shows it, not as a crash.
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) {
        out += "nullptr";
        return;
      }
    }
    out += std::string_view(value);
  } else {
    print_value(out, value);
  }
}

template <class T>
void append_message_part(std::string& out, const T& value) {
  if constexpr (DeferredPart<T>) {
    append_message_part(out, value());
  } else {
    append_note(out, value);
  }
}

// The text of HARNESS_INFO's parts.
template <class... Parts>
std::string note_text(const Parts&... parts) {
  std::string out;
  (append_note(out, parts), ...);
  return out;
}

// The text of a check's message parts, deferred ones called.
template <class... Parts>
std::string message_text(const Parts&... parts) {
  std::string out;
  (append_message_part(out, parts), ...);
  return out;
}

}  // namespace harness::check::detail

// HARNESS_LAZY_MESSAGE(parts...): a callable that returns the parts' text.
// Nothing in it, not even the parts themselves, is evaluated until it is
// called, so a check macro calls it only when the check fails. It refers to
// the caller's locals by reference. As a message part itself it stands for
// its text; with no parts its text is empty, which adds no note.
#define HARNESS_LAZY_MESSAGE(...) [&]() -> std::string { return ::harness::check::detail::message_text(__VA_ARGS__); }
