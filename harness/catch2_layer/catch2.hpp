// The whole Catch2 layer, under Catch2's macro names: what <catch2/catch.hpp>
// and the v3 headers give a test file. With CATCH_CONFIG_PREFIX_ALL only
// the CATCH_ forms are defined, as in Catch2.
#pragma once

#include "harness/catch2_layer/approx.hpp"
#include "harness/catch2_layer/assertions.hpp"
#include "harness/catch2_layer/generators.hpp"
#include "harness/catch2_layer/matchers.hpp"
#include "harness/catch2_layer/registry.hpp"
#include "harness/catch2_layer/run_state.hpp"
#include "harness/catch2_layer/templates.hpp"
#include "harness/catch2_layer/unsupported.hpp"


// Each CATCH_ macro forwards its arguments unchanged to a HARNESS_C2_ macro from the included
// headers, so behaviour is decided by the HARNESS_C2_ forms and only the spelling changes here.
#define CATCH_TEST_CASE(...) HARNESS_C2_TEST_CASE(__VA_ARGS__)
#define CATCH_ANON_TEST_CASE() HARNESS_C2_TEST_CASE()
#define CATCH_TEST_CASE_METHOD(CLASS, ...) HARNESS_C2_TEST_CASE_METHOD(CLASS, __VA_ARGS__)
#define CATCH_METHOD_AS_TEST_CASE(METHOD, ...) HARNESS_C2_METHOD_AS_TEST_CASE(METHOD, __VA_ARGS__)
#define CATCH_REGISTER_TEST_CASE(FUNCTION, ...) HARNESS_C2_REGISTER_TEST_CASE(FUNCTION, __VA_ARGS__)
// The arguments go through section_name, which turns them into the section's name; DYNAMIC_SECTION
// streams them through HARNESS_C2_MESSAGE instead, so it accepts << chains such as
// DYNAMIC_SECTION("n = " << n).
#define CATCH_SECTION(...) HARNESS_C2_SECTION_(HARNESS_C2_ID(harness_c2_section_), ::harness::catch2_layer::section_name(__VA_ARGS__))
#define CATCH_DYNAMIC_SECTION(...) HARNESS_C2_SECTION_(HARNESS_C2_ID(harness_c2_section_), HARNESS_C2_MESSAGE(__VA_ARGS__))
// The guard lives in the if's init-statement: it is built before the body, stays alive through the
// braced block written after the macro and is destroyed when that block ends. The block runs only
// when the guard converts to true, and an else written after the block would bind to this if.
#define HARNESS_C2_SECTION_(ID, NAME) \
  if (const ::harness::catch2_layer::SectionGuard ID{NAME, ::harness::support::SourcePlace::current()}; ID)

// "Scenario: " is joined to the first argument by string-literal concatenation, so that argument
// must be a literal: SCENARIO("push", "[stack]") becomes TEST_CASE("Scenario: push", "[stack]").
#define CATCH_SCENARIO(...) CATCH_TEST_CASE("Scenario: " __VA_ARGS__)
#define CATCH_SCENARIO_METHOD(CLASS, ...) CATCH_TEST_CASE_METHOD(CLASS, "Scenario: " __VA_ARGS__)
// DESC is streamed, so it may be any expression that supports <<. Each label is padded to ten
// characters before its trailing space ("    Given:", "And given:", "     When:"), so the labels
// of nested steps line up.
#define CATCH_GIVEN(DESC) CATCH_DYNAMIC_SECTION("    Given: " << DESC)
#define CATCH_AND_GIVEN(DESC) CATCH_DYNAMIC_SECTION("And given: " << DESC)
#define CATCH_WHEN(DESC) CATCH_DYNAMIC_SECTION("     When: " << DESC)
#define CATCH_AND_WHEN(DESC) CATCH_DYNAMIC_SECTION(" And when: " << DESC)
#define CATCH_THEN(DESC) CATCH_DYNAMIC_SECTION("     Then: " << DESC)
#define CATCH_AND_THEN(DESC) CATCH_DYNAMIC_SECTION("      And: " << DESC)

// The first argument is the macro's own name as text. kFatal marks the REQUIRE forms and kContinue
// the CHECK forms; kNegated, or-ed in, marks the _FALSE forms, which expect the expression to be
// false.
#define CATCH_REQUIRE(...) HARNESS_C2_TEST_("REQUIRE", ::harness::catch2_layer::kFatal, __VA_ARGS__)
#define CATCH_CHECK(...) HARNESS_C2_TEST_("CHECK", ::harness::catch2_layer::kContinue, __VA_ARGS__)
#define CATCH_REQUIRE_FALSE(...) \
  HARNESS_C2_TEST_("REQUIRE_FALSE", ::harness::catch2_layer::kFatal | ::harness::catch2_layer::kNegated, __VA_ARGS__)
#define CATCH_CHECK_FALSE(...) \
  HARNESS_C2_TEST_("CHECK_FALSE", ::harness::catch2_layer::kContinue | ::harness::catch2_layer::kNegated, __VA_ARGS__)
#define CATCH_CHECK_NOFAIL(...) HARNESS_C2_TEST_("CHECK_NOFAIL", ::harness::catch2_layer::kNotCounted, __VA_ARGS__)
// A failed CHECKED_IF or CHECKED_ELSE counts in Catch2 v2, not in v3.
#if defined(HARNESS_C2_CATCH3)
#define HARNESS_C2_CHECKED_ ::harness::catch2_layer::kNotCounted
#else
// Without HARNESS_C2_CATCH3 a failed CHECKED_IF or CHECKED_ELSE uses kContinue, exactly as CHECK
// does.
#define HARNESS_C2_CHECKED_ ::harness::catch2_layer::kContinue
#endif
// Expands to two statements: the assertion, then an if whose body is the block written after the
// macro, entered when last_assertion_passed reports the assertion just made as passed. Being two
// statements, it cannot be the unbraced body of an outer if or loop, since only the assertion
// would fall under it.
#define CATCH_CHECKED_IF(...)                                       \
  HARNESS_C2_TEST_("CHECKED_IF", HARNESS_C2_CHECKED_, __VA_ARGS__); \
  if (::harness::catch2_layer::last_assertion_passed())
// Same assertion as CHECKED_IF, but the following block runs only when that assertion failed.
#define CATCH_CHECKED_ELSE(...)                                       \
  HARNESS_C2_TEST_("CHECKED_ELSE", HARNESS_C2_CHECKED_, __VA_ARGS__); \
  if (!::harness::catch2_layer::last_assertion_passed())

#define CATCH_REQUIRE_THROWS(...) HARNESS_C2_THROWS_("REQUIRE_THROWS", ::harness::catch2_layer::kFatal, __VA_ARGS__)
#define CATCH_CHECK_THROWS(...) HARNESS_C2_THROWS_("CHECK_THROWS", ::harness::catch2_layer::kContinue, __VA_ARGS__)
#define CATCH_REQUIRE_THROWS_AS(EXPR, TYPE) \
  HARNESS_C2_THROWS_AS_("REQUIRE_THROWS_AS", ::harness::catch2_layer::kFatal, EXPR, TYPE)
#define CATCH_CHECK_THROWS_AS(EXPR, TYPE) \
  HARNESS_C2_THROWS_AS_("CHECK_THROWS_AS", ::harness::catch2_layer::kContinue, EXPR, TYPE)
#define CATCH_REQUIRE_THROWS_WITH(EXPR, ...) \
  HARNESS_C2_THROWS_WITH_("REQUIRE_THROWS_WITH", ::harness::catch2_layer::kFatal, EXPR, __VA_ARGS__)
#define CATCH_CHECK_THROWS_WITH(EXPR, ...) \
  HARNESS_C2_THROWS_WITH_("CHECK_THROWS_WITH", ::harness::catch2_layer::kContinue, EXPR, __VA_ARGS__)
#define CATCH_REQUIRE_THROWS_MATCHES(EXPR, TYPE, ...) \
  HARNESS_C2_THROWS_MATCHES_("REQUIRE_THROWS_MATCHES", ::harness::catch2_layer::kFatal, EXPR, TYPE, __VA_ARGS__)
#define CATCH_CHECK_THROWS_MATCHES(EXPR, TYPE, ...) \
  HARNESS_C2_THROWS_MATCHES_("CHECK_THROWS_MATCHES", ::harness::catch2_layer::kContinue, EXPR, TYPE, __VA_ARGS__)
#define CATCH_REQUIRE_NOTHROW(...) HARNESS_C2_NOTHROW_("REQUIRE_NOTHROW", ::harness::catch2_layer::kFatal, __VA_ARGS__)
#define CATCH_CHECK_NOTHROW(...) HARNESS_C2_NOTHROW_("CHECK_NOTHROW", ::harness::catch2_layer::kContinue, __VA_ARGS__)
// ARG is the value under test; the matcher is taken as __VA_ARGS__ so that commas inside it, such
// as in template arguments, do not split it.
#define CATCH_REQUIRE_THAT(ARG, ...) HARNESS_C2_THAT_("REQUIRE_THAT", ::harness::catch2_layer::kFatal, ARG, __VA_ARGS__)
#define CATCH_CHECK_THAT(ARG, ...) HARNESS_C2_THAT_("CHECK_THAT", ::harness::catch2_layer::kContinue, ARG, __VA_ARGS__)
#define CATCH_STATIC_REQUIRE(...) HARNESS_C2_STATIC_CHECK(__VA_ARGS__)
#define CATCH_STATIC_CHECK(...) HARNESS_C2_STATIC_CHECK(__VA_ARGS__)
// The parentheses keep the negation over the whole expression: STATIC_REQUIRE_FALSE(a == b) gives
// !(a == b), whereas !a == b would negate a alone.
#define CATCH_STATIC_REQUIRE_FALSE(...) HARNESS_C2_STATIC_CHECK(!(__VA_ARGS__))
#define CATCH_STATIC_CHECK_FALSE(...) HARNESS_C2_STATIC_CHECK(!(__VA_ARGS__))

#define CATCH_INFO(...) HARNESS_C2_INFO(__VA_ARGS__)
#define CATCH_UNSCOPED_INFO(...) HARNESS_C2_UNSCOPED_INFO(__VA_ARGS__)
#define CATCH_CAPTURE(...) HARNESS_C2_CAPTURE(__VA_ARGS__)
#define CATCH_WARN(...) HARNESS_C2_WARN(__VA_ARGS__)
#define CATCH_FAIL(...) HARNESS_C2_FAIL(__VA_ARGS__)
#define CATCH_FAIL_CHECK(...) HARNESS_C2_FAIL_CHECK(__VA_ARGS__)
#define CATCH_SUCCEED(...) HARNESS_C2_SUCCEED(__VA_ARGS__)
#define CATCH_SKIP(...) HARNESS_C2_SKIP(__VA_ARGS__)

// GENERATE captures nothing, GENERATE_COPY copies the variables it uses and GENERATE_REF refers to
// them, through the capture list given to HARNESS_C2_GENERATE_.
#define CATCH_GENERATE(...) HARNESS_C2_GENERATE(__VA_ARGS__)
#define CATCH_GENERATE_COPY(...) HARNESS_C2_GENERATE_COPY(__VA_ARGS__)
#define CATCH_GENERATE_REF(...) HARNESS_C2_GENERATE_REF(__VA_ARGS__)
// HARNESS_C2_LINEINFO expands where it is used, so the SourceLineInfo carries the caller's
// __FILE__ and __LINE__.
#define CATCH_INTERNAL_LINEINFO HARNESS_C2_LINEINFO

#define CATCH_TEMPLATE_TEST_CASE(...) HARNESS_C2_TEMPLATE_TEST_CASE(__VA_ARGS__)
#define CATCH_TEMPLATE_TEST_CASE_METHOD(...) HARNESS_C2_TEMPLATE_TEST_CASE_METHOD(__VA_ARGS__)
#define CATCH_TEMPLATE_LIST_TEST_CASE(...) HARNESS_C2_TEMPLATE_LIST_TEST_CASE(__VA_ARGS__)

// Used as CATCH_TRANSLATE_EXCEPTION(const MyError& e) { return e.text; }: the expansion ends in a
// function head, so the block written after it becomes the translator's body, returning a
// std::string.
#define CATCH_TRANSLATE_EXCEPTION(SIGNATURE) \
  HARNESS_C2_TRANSLATE_EXCEPTION_(HARNESS_C2_ID(harness_c2_translator_), SIGNATURE)
// The function is declared first because the registrar's template argument takes its address; the
// registrar's name is ID with _registrar pasted on, and the third line repeats the declaration as
// the head of the definition. All three are static, so each translation unit keeps its own.
#define HARNESS_C2_TRANSLATE_EXCEPTION_(ID, SIGNATURE)                                       \
  static std::string ID(SIGNATURE);                                                          \
  static const ::harness::catch2_layer::TranslatorRegistrar<&ID> HARNESS_CAT(ID, _registrar); \
  static std::string ID(SIGNATURE)

#if !defined(CATCH_CONFIG_PREFIX_ALL)
// Unprefixed names exist only when CATCH_CONFIG_PREFIX_ALL is undefined; each expands through its
// CATCH_ form, so both spellings behave the same.
#define TEST_CASE(...) CATCH_TEST_CASE(__VA_ARGS__)
#define ANON_TEST_CASE() CATCH_ANON_TEST_CASE()
#define TEST_CASE_METHOD(CLASS, ...) CATCH_TEST_CASE_METHOD(CLASS, __VA_ARGS__)
#define METHOD_AS_TEST_CASE(METHOD, ...) CATCH_METHOD_AS_TEST_CASE(METHOD, __VA_ARGS__)
#define REGISTER_TEST_CASE(FUNCTION, ...) CATCH_REGISTER_TEST_CASE(FUNCTION, __VA_ARGS__)
#define SECTION(...) CATCH_SECTION(__VA_ARGS__)
#define DYNAMIC_SECTION(...) CATCH_DYNAMIC_SECTION(__VA_ARGS__)
#define SCENARIO(...) CATCH_SCENARIO(__VA_ARGS__)
#define SCENARIO_METHOD(CLASS, ...) CATCH_SCENARIO_METHOD(CLASS, __VA_ARGS__)
#define GIVEN(DESC) CATCH_GIVEN(DESC)
#define AND_GIVEN(DESC) CATCH_AND_GIVEN(DESC)
#define WHEN(DESC) CATCH_WHEN(DESC)
#define AND_WHEN(DESC) CATCH_AND_WHEN(DESC)
#define THEN(DESC) CATCH_THEN(DESC)
#define AND_THEN(DESC) CATCH_AND_THEN(DESC)
#define REQUIRE(...) CATCH_REQUIRE(__VA_ARGS__)
#define CHECK(...) CATCH_CHECK(__VA_ARGS__)
#define REQUIRE_FALSE(...) CATCH_REQUIRE_FALSE(__VA_ARGS__)
#define CHECK_FALSE(...) CATCH_CHECK_FALSE(__VA_ARGS__)
#define CHECK_NOFAIL(...) CATCH_CHECK_NOFAIL(__VA_ARGS__)
#define CHECKED_IF(...) CATCH_CHECKED_IF(__VA_ARGS__)
#define CHECKED_ELSE(...) CATCH_CHECKED_ELSE(__VA_ARGS__)
#define REQUIRE_THROWS(...) CATCH_REQUIRE_THROWS(__VA_ARGS__)
#define CHECK_THROWS(...) CATCH_CHECK_THROWS(__VA_ARGS__)
#define REQUIRE_THROWS_AS(EXPR, TYPE) CATCH_REQUIRE_THROWS_AS(EXPR, TYPE)
#define CHECK_THROWS_AS(EXPR, TYPE) CATCH_CHECK_THROWS_AS(EXPR, TYPE)
#define REQUIRE_THROWS_WITH(EXPR, ...) CATCH_REQUIRE_THROWS_WITH(EXPR, __VA_ARGS__)
#define CHECK_THROWS_WITH(EXPR, ...) CATCH_CHECK_THROWS_WITH(EXPR, __VA_ARGS__)
#define REQUIRE_THROWS_MATCHES(EXPR, TYPE, ...) CATCH_REQUIRE_THROWS_MATCHES(EXPR, TYPE, __VA_ARGS__)
#define CHECK_THROWS_MATCHES(EXPR, TYPE, ...) CATCH_CHECK_THROWS_MATCHES(EXPR, TYPE, __VA_ARGS__)
#define REQUIRE_NOTHROW(...) CATCH_REQUIRE_NOTHROW(__VA_ARGS__)
#define CHECK_NOTHROW(...) CATCH_CHECK_NOTHROW(__VA_ARGS__)
#define REQUIRE_THAT(ARG, ...) CATCH_REQUIRE_THAT(ARG, __VA_ARGS__)
#define CHECK_THAT(ARG, ...) CATCH_CHECK_THAT(ARG, __VA_ARGS__)
#define STATIC_REQUIRE(...) CATCH_STATIC_REQUIRE(__VA_ARGS__)
#define STATIC_CHECK(...) CATCH_STATIC_CHECK(__VA_ARGS__)
#define STATIC_REQUIRE_FALSE(...) CATCH_STATIC_REQUIRE_FALSE(__VA_ARGS__)
#define STATIC_CHECK_FALSE(...) CATCH_STATIC_CHECK_FALSE(__VA_ARGS__)
#define INFO(...) CATCH_INFO(__VA_ARGS__)
#define UNSCOPED_INFO(...) CATCH_UNSCOPED_INFO(__VA_ARGS__)
#define CAPTURE(...) CATCH_CAPTURE(__VA_ARGS__)
#define WARN(...) CATCH_WARN(__VA_ARGS__)
#define FAIL(...) CATCH_FAIL(__VA_ARGS__)
#define FAIL_CHECK(...) CATCH_FAIL_CHECK(__VA_ARGS__)
#define SUCCEED(...) CATCH_SUCCEED(__VA_ARGS__)
#define SKIP(...) CATCH_SKIP(__VA_ARGS__)
#define GENERATE(...) CATCH_GENERATE(__VA_ARGS__)
#define GENERATE_COPY(...) CATCH_GENERATE_COPY(__VA_ARGS__)
#define GENERATE_REF(...) CATCH_GENERATE_REF(__VA_ARGS__)
#define TEMPLATE_TEST_CASE(...) CATCH_TEMPLATE_TEST_CASE(__VA_ARGS__)
#define TEMPLATE_TEST_CASE_METHOD(...) CATCH_TEMPLATE_TEST_CASE_METHOD(__VA_ARGS__)
#define TEMPLATE_LIST_TEST_CASE(...) CATCH_TEMPLATE_LIST_TEST_CASE(__VA_ARGS__)
#endif
