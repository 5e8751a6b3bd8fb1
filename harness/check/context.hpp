// HARNESS_INFO and HARNESS_CAPTURE: notes that a failing check shows when it
// fails within their scope.
#pragma once

#include "harness/check/message.hpp"
#include "harness/check/report.hpp"
#include "harness/support/unique_name.hpp"

// HARNESS_INFO("user ", id, " in state ", state): the parts concatenated,
// strings as written and other values printed; lives to the end of the scope.
#define HARNESS_INFO(...)                                 \
  const ::harness::check::detail::Note HARNESS_UNIQUE_ID(harness_note_) { \
    ::harness::check::detail::note_text(__VA_ARGS__)      \
  }

// HARNESS_CAPTURE(x) notes "x := <value of x>".
#define HARNESS_CAPTURE(EXPR) HARNESS_INFO(#EXPR " := ", (EXPR))
