// HARNESS_INFO and HARNESS_CAPTURE: notes that a failing check shows when it
// fails within their scope.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "harness/check/printer.hpp"
#include "harness/check/report.hpp"
#include "harness/support/unique_name.hpp"

namespace harness::check::detail {

template <class T>
void append_note(std::string& out, const T& value) {
  if constexpr (StringLike<T>) {
    out += std::string_view(value);
  } else {
    print_value(out, value);
  }
}

template <class... Parts>
std::string note_text(const Parts&... parts) {
  std::string out;
  (append_note(out, parts), ...);
  return out;
}

}  // namespace harness::check::detail

// HARNESS_INFO("user ", id, " in state ", state): the parts concatenated,
// strings as written and other values printed; lives to the end of the scope.
#define HARNESS_INFO(...)                                 \
  const ::harness::check::detail::Note HARNESS_UNIQUE_ID(harness_note_) { \
    ::harness::check::detail::note_text(__VA_ARGS__)      \
  }

// HARNESS_CAPTURE(x) notes "x := <value of x>".
#define HARNESS_CAPTURE(EXPR) HARNESS_INFO(#EXPR " := ", (EXPR))
