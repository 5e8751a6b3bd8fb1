/*
 * Declares one template product test over std::vector of int and float.
 */
#include <catch2/catch.hpp>
#include <vector>
TEMPLATE_PRODUCT_TEST_CASE("products", "", (std::vector), (int, float)) { TestType value; static_cast<void>(value); }
