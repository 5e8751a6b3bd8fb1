// Typed tests (TYPED_TEST_SUITE, TYPED_TEST) and type-parameterised ones
// (TYPED_TEST_SUITE_P, TYPED_TEST_P, REGISTER_TYPED_TEST_SUITE_P,
// INSTANTIATE_TYPED_TEST_SUITE_P). Each type is its own suite: Suite/0::Name
// and Prefix/Suite/0::Name, or the name generator's name for the type.
#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

#include "harness/gtest_layer/test.hpp"

namespace testing {

// An empty carrier: only its template arguments matter, and TypeList and register_types unpack
// them.
template <class... T>
struct Types {};

}  // namespace testing

namespace harness::gtest_layer {

// A single type given where a list is expected becomes a one-element Types, so TYPED_TEST_SUITE(S,
// int) acts like TYPED_TEST_SUITE(S, Types<int>).
template <class T>
struct TypeList {
  using type = testing::Types<T>;
};
// An explicit Types<...> passes through unchanged.
template <class... T>
struct TypeList<testing::Types<T...>> {
  using type = testing::Types<T...>;
};

// The default namer uses the type's position as the suite suffix, so Types<int, char> gives
// Suite/0 and Suite/1.
struct IndexNames {
  template <class T>
  static std::string GetName(int index) {
    return std::to_string(index);
  }
};

// A suite's types and how they are named.
template <class Types, class Namer = IndexNames>
struct TypedSuiteOf {
  using types = typename TypeList<Types>::type;
  using namer = Namer;
};

// The type as GoogleTest's listing shows it: demangled, a leading
// std::__cxx11:: shortened to std::.
std::string listed_type_name(const std::type_info& type);
template <class T>
std::string type_text() {
  return listed_type_name(typeid(T));
}

template <template <class> class... Tests>
struct Templates {};

// "A, B ,C" -> {"A", "B", "C"}
std::vector<std::string> split_names(const char* names);

// Registers one test per type by folding over T... with the comma operator, which evaluates left
// to right, so index matches each type's position. Each entry gets the suite plus the namer's
// suffix, the test name, the listed type text and no value parameter.
template <class Typed, template <class> class Test, class... T>
void register_types(const std::string& suite, const char* name, support::SourcePlace where, testing::Types<T...>) {
  int index = 0;
  ((register_test({suite + "/" + Typed::namer::template GetName<T>(index), name, type_text<T>(), {},
                   &make_test<Test<T>, Test<T>>, hooks_of<Test<T>>(), nullptr, where}),
    ++index),
   ...);
}

// The int result exists only so TYPED_TEST can bind it to a namespace-scope static, which makes
// the registration run during static initialisation.
template <class Typed, template <class> class Test>
int register_typed(const char* suite, const char* name, support::SourcePlace where) {
  register_types<Typed, Test>(suite, name, where, typename Typed::types{});
  return 0;
}

// REGISTER_TYPED_TEST_SUITE_P: the run reports the suite if nothing
// instantiates it. Returns 0.
int note_typed_suite(const char* suite, support::SourcePlace where);
// INSTANTIATE_TYPED_TEST_SUITE_P, which may come first (another file).
void note_typed_instantiation(const char* suite, support::SourcePlace where);

// Registers every test template of a type-parameterised suite for every type. `names` is the
// stringised macro list, so split.at(i) pairs the i-th template with its written name, and at
// throws if there are fewer names than templates.
template <class Typed, template <class> class... Tests>
int register_type_parameterized(const char* prefix, const char* suite, const char* names, support::SourcePlace where,
                                Templates<Tests...>) {
  // Marks the suite instantiated before registering, so the verification pass skips it whichever
  // of the two macros' initialisers runs first.
  note_typed_instantiation(suite, where);
  const std::vector<std::string> split = split_names(names);
  // An empty PREFIX, stringised from nothing, leaves the bare suite name. PREFIX My with suite S
  // gives "My/S", and register_types then appends /0, /1 and so on per type.
  const std::string full = *prefix == '\0' ? std::string(suite) : std::string(prefix) + "/" + suite;
  std::size_t i = 0;
  ((register_types<Typed, Tests>(full, split.at(i++).c_str(), where, typename Typed::types{})), ...);
  return 0;
}

}  // namespace harness::gtest_layer

// The alias carries the types and namer to TYPED_TEST, which finds it by the same SUITE-derived
// name, so it must be declared before the tests in the same scope.
#define TYPED_TEST_SUITE(SUITE, ...) \
  using gtest_layer_typed_##SUITE##_ = ::harness::gtest_layer::TypedSuiteOf<__VA_ARGS__>
#define TYPED_TEST_CASE(SUITE, ...) TYPED_TEST_SUITE(SUITE, __VA_ARGS__)

// Declares a class template on the fixture and registers it through a static whose __LINE__ suffix
// lets several tests share a suite. The TestBody definition is left open for the braces that
// follow the macro.
#define TYPED_TEST(SUITE, NAME)                                                                     \
  template <class gtest_TypeParam_>                                                                 \
  class SUITE##_##NAME##_Test : public SUITE<gtest_TypeParam_> {                                    \
   public:                                                                                          \
    using TestFixture = SUITE<gtest_TypeParam_>;                                                    \
    using TypeParam = gtest_TypeParam_;                                                             \
    void TestBody() override;                                                                       \
  };                                                                                                \
  static const int GTEST_LAYER_CAT(gtest_layer_typed_##SUITE##_##NAME##_, __LINE__) =              \
      ::harness::gtest_layer::register_typed<gtest_layer_typed_##SUITE##_, SUITE##_##NAME##_Test>( \
          #SUITE, #NAME, ::harness::support::SourcePlace::current());                               \
  template <class gtest_TypeParam_>                                                                 \
  void SUITE##_##NAME##_Test<gtest_TypeParam_>::TestBody()

// There is nothing to record. The static_assert only lets the macro stand as a declaration ending
// in the user's semicolon.
#define TYPED_TEST_SUITE_P(SUITE) static_assert(true, "")
#define TYPED_TEST_CASE_P(SUITE) TYPED_TEST_SUITE_P(SUITE)

// Each test template lives in a namespace named after the suite, so the register and instantiate
// macros can refer to the tests by their bare names.
#define TYPED_TEST_P(SUITE, NAME)                                  \
  namespace gtest_layer_suite_##SUITE##_ {                         \
  template <class gtest_TypeParam_>                                \
  class NAME : public SUITE<gtest_TypeParam_> {                    \
   public:                                                         \
    using TestFixture = SUITE<gtest_TypeParam_>;                   \
    using TypeParam = gtest_TypeParam_;                            \
    void TestBody() override;                                      \
  };                                                               \
  }                                                                \
  template <class gtest_TypeParam_>                                \
  void gtest_layer_suite_##SUITE##_::NAME<gtest_TypeParam_>::TestBody()

// Keeps the test list as a type and its spelling as a string for the instantiation to split. It
// notes the suite so an uninstantiated one is reported, and the trailing static_assert absorbs the
// user's semicolon.
#define REGISTER_TYPED_TEST_SUITE_P(SUITE, ...)                                    \
  namespace gtest_layer_suite_##SUITE##_ {                                         \
  using gtest_layer_tests_ = ::harness::gtest_layer::Templates<__VA_ARGS__>;       \
  [[maybe_unused]] static const char gtest_layer_names_[] = #__VA_ARGS__;          \
  static const int gtest_layer_noted_ =                                            \
      ::harness::gtest_layer::note_typed_suite(#SUITE, ::harness::support::SourcePlace::current()); \
  }                                                                                \
  static_assert(true, "")
#define REGISTER_TYPED_TEST_CASE_P(SUITE, ...) REGISTER_TYPED_TEST_SUITE_P(SUITE, __VA_ARGS__)

// Reaches the test list and names through the suite's namespace, so that suite's
// REGISTER_TYPED_TEST_SUITE_P must be visible at this point.
#define INSTANTIATE_TYPED_TEST_SUITE_P(PREFIX, SUITE, ...)                                              \
  static const int GTEST_LAYER_CAT(gtest_layer_typed_p_##SUITE##_, __LINE__) =                         \
      ::harness::gtest_layer::register_type_parameterized<::harness::gtest_layer::TypedSuiteOf<__VA_ARGS__>>( \
          #PREFIX, #SUITE, gtest_layer_suite_##SUITE##_::gtest_layer_names_,                             \
          ::harness::support::SourcePlace::current(), gtest_layer_suite_##SUITE##_::gtest_layer_tests_{})
#define INSTANTIATE_TYPED_TEST_CASE_P(PREFIX, SUITE, ...) INSTANTIATE_TYPED_TEST_SUITE_P(PREFIX, SUITE, __VA_ARGS__)
