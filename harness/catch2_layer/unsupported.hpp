// What the layer leaves out stops compilation with one message that names
// the feature and the way to run such a suite: its Catch2 build under
// harness-run.
#pragma once

// FEATURE must be a string literal, because it is joined to the rest of the message by literal
// concatenation.
#define HARNESS_C2_LEFT_OUT_(FEATURE) \
  FEATURE " is not supported when Catch2 tests build against the harness; run the Catch2 build under harness-run"

#if defined(CATCH_CONFIG_ENABLE_BENCHMARKING)
#error "Catch2 benchmarks (CATCH_CONFIG_ENABLE_BENCHMARKING) are not supported when Catch2 tests build against the harness; run the Catch2 build under harness-run"
#endif

// static_assert(false) outside any template always fires, so using any of these registrations
// stops the build with its named message.
#define CATCH_REGISTER_REPORTER(...) static_assert(false, HARNESS_C2_LEFT_OUT_("CATCH_REGISTER_REPORTER (Catch2 reporters)"));
#define CATCH_REGISTER_LISTENER(...) static_assert(false, HARNESS_C2_LEFT_OUT_("CATCH_REGISTER_LISTENER (Catch2 listeners)"));
#define CATCH_REGISTER_ENUM(...) static_assert(false, HARNESS_C2_LEFT_OUT_("CATCH_REGISTER_ENUM"));

// The body that follows still parses, so the message stands alone.
#define HARNESS_C2_LEFT_OUT_TEMPLATE_(FEATURE)          \
  static_assert(false, HARNESS_C2_LEFT_OUT_(FEATURE)); \
  template <class TestType>                            \
  [[maybe_unused]] static void HARNESS_C2_ID(harness_c2_left_out_)()
// The arguments are dropped. The expansion ends in a function-template header, so the braces of
// the test that follows become its body.
#define CATCH_TEMPLATE_PRODUCT_TEST_CASE(...) HARNESS_C2_LEFT_OUT_TEMPLATE_("TEMPLATE_PRODUCT_TEST_CASE")
#define CATCH_TEMPLATE_PRODUCT_TEST_CASE_METHOD(...) HARNESS_C2_LEFT_OUT_TEMPLATE_("TEMPLATE_PRODUCT_TEST_CASE_METHOD")
#define CATCH_TEMPLATE_TEST_CASE_SIG(...) HARNESS_C2_LEFT_OUT_TEMPLATE_("TEMPLATE_TEST_CASE_SIG")
#define CATCH_TEMPLATE_TEST_CASE_METHOD_SIG(...) HARNESS_C2_LEFT_OUT_TEMPLATE_("TEMPLATE_TEST_CASE_METHOD_SIG")
#define CATCH_TEMPLATE_LIST_TEST_CASE_METHOD(...) HARNESS_C2_LEFT_OUT_TEMPLATE_("TEMPLATE_LIST_TEST_CASE_METHOD")

#if !defined(CATCH_CONFIG_PREFIX_ALL)
// The unprefixed names exist only without CATCH_CONFIG_PREFIX_ALL, and they forward to the CATCH_
// forms so both spellings give the same message.
#define TEMPLATE_PRODUCT_TEST_CASE(...) CATCH_TEMPLATE_PRODUCT_TEST_CASE(__VA_ARGS__)
#define TEMPLATE_PRODUCT_TEST_CASE_METHOD(...) CATCH_TEMPLATE_PRODUCT_TEST_CASE_METHOD(__VA_ARGS__)
#define TEMPLATE_TEST_CASE_SIG(...) CATCH_TEMPLATE_TEST_CASE_SIG(__VA_ARGS__)
#define TEMPLATE_TEST_CASE_METHOD_SIG(...) CATCH_TEMPLATE_TEST_CASE_METHOD_SIG(__VA_ARGS__)
#define TEMPLATE_LIST_TEST_CASE_METHOD(...) CATCH_TEMPLATE_LIST_TEST_CASE_METHOD(__VA_ARGS__)
#endif
