// Running a registered test's body: its checks' record, its sections' runs,
// and the report of an exception that escapes it. Library-internal.
#pragma once

#include "harness/support/source_place.hpp"

namespace harness::check {

using BodyFn = void (*)(const void* context);

// Runs body(context) once per leaf path of its sections. Panics (listing
// every failure) when non-fatal checks failed; an escaping exception that
// is not a harness panic becomes one at `where`, the test's definition,
// named by its type. Harness panics pass through.
void run_test_body(BodyFn body, const void* context, const support::SourcePlace& where);

}  // namespace harness::check
