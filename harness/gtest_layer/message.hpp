// testing::Message, testing::AssertionResult and the printing of values in
// failures: a type's own PrintTo (found by argument-dependent lookup) first,
// then the harness's printer (which takes operator<< too).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "harness/check/printer.hpp"

namespace harness::gtest_layer {

template <class T>
using print_to_op = decltype(PrintTo(std::declval<const T&>(), std::declval<std::ostream*>()));
template <class T>
inline constexpr bool HasPrintTo = check::detail::is_detected<print_to_op, T>;

template <class T>
void print(std::string& out, const T& value);

template <class T>
void print_elements(std::string& out, const T& range) {
  out += '{';
  bool first = true;
  for (const auto& element : range) {
    if (!first) out += ", ";
    first = false;
    print(out, element);
  }
  out += '}';
}

template <class T>
using element_print_to_op = print_to_op<check::detail::remove_cvref_t<decltype(*std::declval<const T&>().begin())>>;

// A value as a failure shows it.
template <class T>
void print(std::string& out, const T& value) {
  if constexpr (HasPrintTo<T>) {
    check::detail::append_streamed(
        out, [](std::ostream& os, const void* p) { PrintTo(*static_cast<const T*>(p), &os); }, &value);
  } else if constexpr (check::detail::Range<T> && !check::detail::StringLike<T> &&
                       check::detail::is_detected<element_print_to_op, T>) {
    // Containers of a type with PrintTo print each element with it.
    print_elements(out, value);
  } else {
    check::detail::print_value(out, value);
  }
}

template <class T>
std::string to_text(const T& value) {
  std::string out;
  print(out, value);
  return out;
}

// What `message << value` appends: text as written, bool as true/false,
// everything else as the harness prints it (numbers, operator<<).
template <class T>
void append_streamed_part(std::string& out, const T& value) {
  if constexpr (check::detail::StringLike<T>) {
    // A null C string streams as GoogleTest streams it.
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) {
        out += "(null)";
        return;
      }
    }
    out += std::string_view(value);
  } else if constexpr (std::is_same_v<T, char>) {
    out += value;
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (check::detail::Streamable<T> && (std::is_class_v<T> || std::is_enum_v<T>)) {
    check::detail::append_streamed(
        out, [](std::ostream& os, const void* p) { os << *static_cast<const T*>(p); }, &value);
  } else {
    check::detail::print_value(out, value);
  }
}

}  // namespace harness::gtest_layer

namespace testing {

// Text built with <<, as GoogleTest's assertions take it.
class Message {
 public:
  Message() = default;
  explicit Message(const char* text) : text_(text) {}

  template <class T>
  Message& operator<<(const T& value) {
    harness::gtest_layer::append_streamed_part(text_, value);
    return *this;
  }
  // std::endl and the like: a line feed.
  Message& operator<<(std::ostream& (*)(std::ostream&)) {
    text_ += '\n';
    return *this;
  }
  std::string GetString() const { return text_; }

 private:
  std::string text_;
};

// The result of a predicate that says why it failed.
class AssertionResult {
 public:
  template <class T, std::enable_if_t<!std::is_convertible_v<T, AssertionResult> &&
                                          std::is_constructible_v<bool, const T&>,
                                      int> = 0>
  explicit AssertionResult(const T& success) : success_(static_cast<bool>(success)) {}

  explicit operator bool() const { return success_; }
  AssertionResult operator!() const {
    AssertionResult negated(!success_);
    negated.message_ = message_;
    return negated;
  }
  const char* message() const { return message_.c_str(); }
  const char* failure_message() const { return message(); }

  template <class T>
  AssertionResult& operator<<(const T& value) {
    harness::gtest_layer::append_streamed_part(message_, value);
    return *this;
  }
  AssertionResult& operator<<(const Message& message) {
    message_ += message.GetString();
    return *this;
  }

 private:
  bool success_;
  std::string message_;
};

inline AssertionResult AssertionSuccess() { return AssertionResult(true); }
inline AssertionResult AssertionFailure() { return AssertionResult(false); }
inline AssertionResult AssertionFailure(const Message& message) { return AssertionFailure() << message; }

// The text a failure would show for `value`.
template <class T>
std::string PrintToString(const T& value) {
  return harness::gtest_layer::to_text(value);
}

}  // namespace testing
