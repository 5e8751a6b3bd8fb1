// Catch2's type-parameterised test cases: one harness test per type, named
// as Catch2 names it, "name - int" (TEMPLATE_TEST_CASE, with the type as
// written) or "name - List - 0" (TEMPLATE_LIST_TEST_CASE, by position).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include "harness/catch2_layer/macros.hpp"
#include "harness/catch2_layer/registry.hpp"

namespace harness::catch2_layer {

// An empty carrier for a pack of types. ListRegistrar accepts it, or any other class template over
// types, as the list of a TEMPLATE_LIST_TEST_CASE.
template <class... Types>
struct TypeList {};

// Carries a type to the maker of a type's body.
template <class T>
struct TypeTag {
  using type = T;
};

// Registers `name - <type name>` for each type, names as written.
template <class... Types>
struct TemplateRegistrar {
  // Maker takes a TypeTag<T> and returns what register_test accepts for that type's run; the
  // macros pass a lambda that returns the address of the body instantiated for T. N is deduced
  // from the names array, so its length can be checked against the pack.
  template <class Maker, std::size_t N>
  TemplateRegistrar(std::string_view name, std::string_view tags, const char* const (&type_names)[N], Maker make,
                    support::SourcePlace where = support::SourcePlace::current()) {
    // One written name per type: a mismatch stops compilation instead of reading past the array.
    static_assert(N == sizeof...(Types));
    // A comma fold evaluates left to right, so index pairs the i-th name with the i-th type:
    // TEMPLATE_TEST_CASE("vec", "[x]", int, float) registers "vec - int" and then "vec - float".
    std::size_t index = 0;
    (register_test(std::string(name) + " - " + type_names[index++], tags, make(TypeTag<Types>{}),
                   where),
     ...);
  }
};

// Left undefined on purpose. Only the specialisation below exists, so a LIST that is not a class
// template over types fails to compile as an incomplete type.
template <class List>
struct ListRegistrar;

// Registers `name - <list as written> - <position>` for each type of the list.
template <template <class...> class L, class... Types>
struct ListRegistrar<L<Types...>> {
  // list_name is the list's text as the macro wrote it (#LIST), not anything derived from the
  // types.
  template <class Maker>
  ListRegistrar(std::string_view name, std::string_view tags, std::string_view list_name, Maker make,
                support::SourcePlace where = support::SourcePlace::current()) {
    // Positions count from 0 in pack order: for a list MyTypes holding int and float, "sum -
    // MyTypes - 0" runs int and "sum - MyTypes - 1" runs float.
    std::size_t index = 0;
    (register_test(std::string(name) + " - " + std::string(list_name) + " - " + std::to_string(index++), tags,
                   make(TypeTag<Types>{}), where),
     ...);
  }
};

}  // namespace harness::catch2_layer

// The result of HARNESS_C2_ID becomes ID, the stem of every name the helper declares.
#define HARNESS_C2_TEMPLATE_TEST_CASE(NAME, TAGS, ...) \
  HARNESS_C2_TEMPLATE_TEST_CASE_(HARNESS_C2_ID(harness_c2_template_), NAME, TAGS, __VA_ARGS__)
// The body is declared first so that the registrar's lambda can take &ID<T>. The static registrar
// registers one instantiation per type during static initialisation. The trailing header then
// takes the user's braces as the body, with TestType as the type.
#define HARNESS_C2_TEMPLATE_TEST_CASE_(ID, NAME, TAGS, ...)                                               \
  template <class TestType>                                                                              \
  static void ID();                                                                                      \
  static const char* const HARNESS_CAT(ID, _names)[] = {HARNESS_C2_NAMES_EACH(__VA_ARGS__)};              \
  static const ::harness::catch2_layer::TemplateRegistrar<HARNESS_C2_DEPAREN_EACH(__VA_ARGS__)>           \
      HARNESS_CAT(ID, _registrar){NAME, TAGS, HARNESS_CAT(ID, _names),                                   \
                                  [](auto tag) { return &ID<typename decltype(tag)::type>; }};           \
  template <class TestType>                                                                              \
  static void ID()

// CLASS must be a class template over one type; each type's run uses CLASS<TestType> as its
// fixture.
#define HARNESS_C2_TEMPLATE_TEST_CASE_METHOD(CLASS, NAME, TAGS, ...) \
  HARNESS_C2_TEMPLATE_TEST_CASE_METHOD_(HARNESS_C2_ID(harness_c2_template_), CLASS, NAME, TAGS, __VA_ARGS__)
// The anonymous namespace keeps the generated names local to the file. The _run function builds a
// new fixture on every call, so no fixture state carries over between types or runs. The last line
// opens the out-of-class definition of test(), which the user's braces complete.
#define HARNESS_C2_TEMPLATE_TEST_CASE_METHOD_(ID, CLASS, NAME, TAGS, ...)                                 \
  namespace {                                                                                            \
  template <class TestType>                                                                              \
  struct ID : CLASS<TestType> {                                                                          \
    void test();                                                                                         \
  };                                                                                                     \
  template <class TestType>                                                                              \
  void HARNESS_CAT(ID, _run)() {                                                                         \
    ID<TestType> fixture;                                                                                \
    fixture.test();                                                                                      \
  }                                                                                                      \
  const char* const HARNESS_CAT(ID, _names)[] = {HARNESS_C2_NAMES_EACH(__VA_ARGS__)};                    \
  const ::harness::catch2_layer::TemplateRegistrar<HARNESS_C2_DEPAREN_EACH(__VA_ARGS__)>                 \
      HARNESS_CAT(ID, _registrar){NAME, TAGS, HARNESS_CAT(ID, _names),                                   \
                                  [](auto tag) { return &HARNESS_CAT(ID, _run)<typename decltype(tag)::type>; }}; \
  }                                                                                                      \
  template <class TestType>                                                                              \
  void ID<TestType>::test()

// LIST names the list type, and its text as written goes into each test's name.
#define HARNESS_C2_TEMPLATE_LIST_TEST_CASE(NAME, TAGS, LIST) \
  HARNESS_C2_TEMPLATE_LIST_TEST_CASE_(HARNESS_C2_ID(harness_c2_template_), NAME, TAGS, LIST)
// This has the same shape as the plain template case, but ListRegistrar derives each name from the
// type's position, so no names array is needed.
#define HARNESS_C2_TEMPLATE_LIST_TEST_CASE_(ID, NAME, TAGS, LIST)                                          \
  template <class TestType>                                                                              \
  static void ID();                                                                                      \
  static const ::harness::catch2_layer::ListRegistrar<LIST> HARNESS_CAT(ID, _registrar){                  \
      NAME, TAGS, #LIST, [](auto tag) { return &ID<typename decltype(tag)::type>; }};                     \
  template <class TestType>                                                                              \
  static void ID()
