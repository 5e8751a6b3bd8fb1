// A Catch2 v3 test file: its headers, namespaces and SKIP, built against
// the layer (linked with harness::catch2_main, as v3 suites link
// Catch2WithMain).
#include <catch2/catch_approx.hpp>
#include <catch2/catch_template_test_macros.hpp>
#include <catch2/catch_test_macros.hpp>
#include <catch2/generators/catch_generators.hpp>
#include <catch2/generators/catch_generators_adapters.hpp>
#include <catch2/generators/catch_generators_random.hpp>
#include <catch2/generators/catch_generators_range.hpp>
#include <catch2/matchers/catch_matchers_container_properties.hpp>
#include <catch2/matchers/catch_matchers_contains.hpp>
#include <catch2/matchers/catch_matchers_floating_point.hpp>
#include <catch2/matchers/catch_matchers_quantifiers.hpp>
#include <catch2/matchers/catch_matchers_string.hpp>

#include <string>
#include <vector>

using Catch::Matchers::AllMatch;
using Catch::Matchers::ContainsSubstring;
using Catch::Matchers::SizeIs;
using Catch::Matchers::WithinAbs;
using Catch::Matchers::WithinRel;

// Every CHECK here holds: "lo w" occurs in "hello world", 4 is in v, v has 3 elements, is not
// empty and is all even, and 1.0 lies within 0.1 of 1.05 and within 1% of 1.0.
TEST_CASE("v3: matchers and Approx", "[v3]") {
  const std::vector<int> v{2, 4, 6};
  CHECK_THAT(std::string("hello world"), ContainsSubstring("lo w"));
  CHECK_THAT(v, Catch::Matchers::Contains(4));
  CHECK_THAT(v, SizeIs(3));
  CHECK_THAT(v, !Catch::Matchers::IsEmpty());
  CHECK_THAT(v, AllMatch(Catch::Matchers::Predicate<int>([](int i) { return i % 2 == 0; }, "even")));
  CHECK_THAT(1.0, WithinAbs(1.05, 0.1) && WithinRel(1.0, 0.01));
  // Approx's default relative margin covers the difference of 1e-7, so the two values compare
  // equal.
  CHECK(0.5 == Catch::Approx(0.5000001));
}

// Fails on purpose: neither 1 nor 3 is above 5, and the extra [failing] tag marks it as the
// failing case.
TEST_CASE("v3: a failing range matcher", "[v3][failing]") {
  const std::vector<int> v{1, 3};
  CHECK_THAT(v, Catch::Matchers::AnyMatch(Catch::Matchers::Predicate<int>([](int i) { return i > 5; })));
}

// The two GENERATE calls combine, so the body runs once per pair: 3 values of i times 2 random
// values of r gives 6 runs.
TEST_CASE("v3: generators", "[v3]") {
  const int i = GENERATE(Catch::Generators::range(0, 3));
  const int r = GENERATE(Catch::Generators::take(2, Catch::Generators::random(1, 9)));
  CHECK(i < 3);
  CHECK(r >= 1);
}

// SKIP ends the test as skipped, so the FAIL below never runs and the case does not fail.
TEST_CASE("v3: SKIP", "[v3]") {
  SKIP("not on this machine");
  FAIL("not reached");
}

// Instantiated once with int and once with double; each compares 2 with 1 in that type.
TEMPLATE_TEST_CASE("v3: templates", "[v3]", int, double) { CHECK(TestType(2) > TestType(1)); }
