// How the Catch2 layer prints values: Catch::StringMaker<T>, which a suite
// may specialise for its own types, falls back to the harness's printer;
// and the `<<` text of INFO, WARN, FAIL and the like.
#pragma once

#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "harness/check/printer.hpp"

namespace Catch {

// Specialise for your type: `static std::string convert(const T&)`. The
// primary template prints as the harness does (operator<< included).
template <class T, class = void>
struct StringMaker {
  static std::string convert(const T& value) {
    // An exception shows its message, as THROWS_MATCHES failures need.
    if constexpr (std::is_base_of_v<std::exception, T>) {
      return ::harness::check::to_text(std::string_view(value.what()));
    } else {
      return ::harness::check::to_text(value);
    }
  }
};

namespace Detail {
template <class T>
std::string stringify(const T& value) {
  return StringMaker<std::remove_cv_t<std::remove_reference_t<T>>>::convert(value);
}
}  // namespace Detail

}  // namespace Catch

namespace harness::catch2_layer {

// The text of `INFO("x is " << x)`: each part through its operator<<, as
// Catch2 streams it.
class MessageStream {
 public:
  template <class T>
  MessageStream& operator<<(const T& part) {
    out_ << part;
    return *this;
  }
  MessageStream& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    out_ << manipulator;
    return *this;
  }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// Ends a streamed message so that an empty one compiles too: `x + End()`
// is x, and `+End()` alone is no text.
struct EndOfMessage {
  std::string operator+() const { return {}; }
};
template <class T>
const T& operator+(const T& value, EndOfMessage) {
  return value;
}

}  // namespace harness::catch2_layer

// The text of a streamed message: HARNESS_C2_MESSAGE("a" << b), or none.
#define HARNESS_C2_MESSAGE(...) \
  ((::harness::catch2_layer::MessageStream() << __VA_ARGS__ + ::harness::catch2_layer::EndOfMessage()).str())
