// Registering tests from C++ code: macros that define a test body and add
// its static record to the process-wide registry. Compiles as C++17 and
// C++20: the records themselves are built in the library.
#pragma once

#include "harness/support/source_place.hpp"
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "harness/check/printer.hpp"
#include "harness/entry/outcome.hpp"
#include "harness/model/test_desc.hpp"
#include "harness/support/unique_name.hpp"

namespace harness::bench {
class Bencher;
}

namespace harness::entry {

// Optional attributes of a registered test, given as designated
// initializers: HARNESS_TEST("net::slow", .ignore = true, .ignore_message = "slow").
struct TestAttrs {
  bool ignore = false;
  const char* ignore_message = nullptr;
  model::ShouldPanicMode should_panic{};
  model::TestKind kind = model::TestKind::Unit;
  bool compile_fail = false;
  bool no_run = false;
  // Fails the test when it runs longer than this (0: the run's default,
  // HARNESS_TEST_TIMEOUT_MS).
  std::uint64_t timeout_ms = 0;
};

// Runs the registered tests (the usual main of a test executable).
int main_registered(int argc, char** argv);
// The same for suites whose bodies abort on panic: each test runs in a
// child process.
int main_registered_abort(int argc, char** argv);

namespace detail {

using TestBody = void (*)();
using OutcomeBody = Outcome (*)();
using BenchBody = void (*)(bench::Bencher&);
using CaseBody = void (*)(const void* context);

// Adds a static record whose body runs in the check wrapper (failure list,
// sections, escaped exceptions). A name given as a string_view must live as
// long as the program.
class Registrar {
 public:
  Registrar(std::string_view name, const TestAttrs& attrs, TestBody body,
            support::SourcePlace where = support::SourcePlace::current());
  Registrar(std::string_view name, const TestAttrs& attrs, OutcomeBody body,
            support::SourcePlace where = support::SourcePlace::current());
  Registrar(std::string_view name, const TestAttrs& attrs, BenchBody body,
            support::SourcePlace where = support::SourcePlace::current());
};

// A generated case (a table row, a type): its name is copied; body(context)
// runs it, with context living as long as the program.
void register_case(std::string name, CaseBody body, const void* context, support::SourcePlace where,
                   const TestAttrs& attrs = {});
void register_case(std::string name, TestBody body, support::SourcePlace where, const TestAttrs& attrs = {});

// The name of the type a TypeTag<T> carries, as typed test names show it:
// as source would spell it (std::set<int>, const int).
template <class T>
struct TypeTag {
  using type = T;
};
std::string type_name(const std::type_info& tag);

template <class T>
using name_field = decltype(std::string_view(std::declval<const T&>().name));
template <class T>
inline constexpr bool NamedCase = check::detail::is_detected<name_field, T>;

template <class T>
std::string case_name(std::string_view name, const T& row) {
  std::string text(name);
  text += "::";
  if constexpr (NamedCase<T>) {
    text += std::string_view(row.name);
  } else if constexpr (check::detail::StringLike<T>) {
    text += std::string_view(row);
  } else {
    text += check::to_text(row);
  }
  return text;
}

template <class Table>
using row_t = ::harness::check::detail::remove_cvref_t<decltype(std::declval<const Table&>()[0])>;

template <class Row, void (*Body)(const Row&)>
void run_row(const void* context) {
  Body(*static_cast<const Row*>(context));
}

// Registers `name::<case>` for every row of a table that lives as long as
// the program, each with the same attributes.
struct CasesRegistrar {
  template <class Table>
  CasesRegistrar(std::string_view name, const Table& table, CaseBody body, const TestAttrs& attrs = {},
                 support::SourcePlace where = support::SourcePlace::current()) {
    for (const auto& row : table) register_case(case_name(name, row), body, &row, where, attrs);
  }
};

// Registers `name<type>` for every type, each with the same attributes.
template <class... Types>
struct TypesRegistrar {
  template <class Maker>
  TypesRegistrar(std::string_view name, Maker make, const TestAttrs& attrs = {},
                 support::SourcePlace where = support::SourcePlace::current()) {
    (register_case(std::string(name) + "<" + type_name(typeid(TypeTag<Types>)) + ">", make(TypeTag<Types>{}),
                   where, attrs),
     ...);
  }
};

}  // namespace detail
}  // namespace harness::entry

// Defines a test whose body returns nothing; it fails by panicking or by a
// failed check. NAME is any constant expression of static text.
// The attributes reach the braces with a trailing comma: it gives the `...`
// of the inner macro an argument, which C++17 asks for when there are none.
#define HARNESS_TEST(...) HARNESS_TEST_(HARNESS_UNIQUE_ID(harness_test_), __VA_ARGS__, )
#define HARNESS_TEST_(ID, NAME, ...)                                                      \
  static void ID();                                                                       \
  static const ::harness::entry::detail::Registrar HARNESS_CAT(ID, _registrar){           \
      NAME, ::harness::entry::TestAttrs{__VA_ARGS__}, &ID};                               \
  static void ID()

// Defines a test whose body returns a harness::entry::Outcome: `return {};`
// for success, `return harness::entry::fail("why");` (or, in C++23,
// std::unexpected("why")) for failure.
#define HARNESS_TEST_OUTCOME(...) HARNESS_TEST_OUTCOME_(HARNESS_UNIQUE_ID(harness_test_), __VA_ARGS__, )
#define HARNESS_TEST_OUTCOME_(ID, NAME, ...)                                              \
  static ::harness::entry::Outcome ID();                                                  \
  static const ::harness::entry::detail::Registrar HARNESS_CAT(ID, _registrar){           \
      NAME, ::harness::entry::TestAttrs{__VA_ARGS__}, &ID};                               \
  static ::harness::entry::Outcome ID()

// Defines a benchmark; the body receives the driver as BENCHER and times
// its code with BENCHER.iter([&] { ... }).
#define HARNESS_BENCH(NAME, ...) HARNESS_BENCH_(HARNESS_UNIQUE_ID(harness_bench_), NAME, __VA_ARGS__, )
#define HARNESS_BENCH_(ID, NAME, BENCHER, ...)                                            \
  static void ID(::harness::bench::Bencher&);                                             \
  static const ::harness::entry::detail::Registrar HARNESS_CAT(ID, _registrar){           \
      NAME, ::harness::entry::TestAttrs{__VA_ARGS__}, &ID};                               \
  static void ID(::harness::bench::Bencher & BENCHER)

// Defines a test whose body is a member function of a class derived from
// FIXTURE: the fixture's constructor sets up, its destructor tears down, and
// every test (every run of a section) gets a fresh one.
#define HARNESS_TEST_F(FIXTURE, ...) \
  HARNESS_TEST_F_(HARNESS_UNIQUE_ID(harness_fixture_), FIXTURE, __VA_ARGS__, )
#define HARNESS_TEST_F_(ID, FIXTURE, NAME, ...)                                           \
  namespace {                                                                             \
  struct ID : FIXTURE {                                                                   \
    void harness_body();                                                                  \
  };                                                                                      \
  }                                                                                       \
  HARNESS_TEST_(HARNESS_UNIQUE_ID(harness_test_), NAME, __VA_ARGS__) {                     \
    ID harness_fixture;                                                                   \
    harness_fixture.harness_body();                                                       \
  }                                                                                       \
  void ID::harness_body()

// Defines one test per row of TABLE (an array or container that lives as
// long as the program), each named NAME::<row name>: the row's `name`
// member when it has one, else its printed value. The body sees the row as
// `const Row& PARAM`. Attributes may follow PARAM, as for HARNESS_TEST; every
// case gets them.
#define HARNESS_TEST_CASES(NAME, TABLE, ...) \
  HARNESS_TEST_CASES_(HARNESS_UNIQUE_ID(harness_cases_), NAME, TABLE, __VA_ARGS__, )
#define HARNESS_TEST_CASES_(ID, NAME, TABLE, PARAM, ...)                                              \
  static void ID(const ::harness::entry::detail::row_t<decltype(TABLE)>&);                           \
  static const ::harness::entry::detail::CasesRegistrar HARNESS_CAT(ID, _registrar){                 \
      NAME, TABLE,                                                                                    \
      &::harness::entry::detail::run_row<::harness::entry::detail::row_t<decltype(TABLE)>, &ID>,     \
      ::harness::entry::TestAttrs{__VA_ARGS__}};                                                      \
  static void ID(const ::harness::entry::detail::row_t<decltype(TABLE)>& PARAM)

// Defines one test per type after T, each named NAME<type>; the body sees
// the type as T.
#define HARNESS_TEST_TYPES(NAME, T, ...) HARNESS_TEST_TYPES_(HARNESS_UNIQUE_ID(harness_types_), NAME, T, __VA_ARGS__)
#define HARNESS_TEST_TYPES_(ID, NAME, T, ...)                                                         \
  template <class T>                                                                                  \
  static void ID();                                                                                   \
  static const ::harness::entry::detail::TypesRegistrar<__VA_ARGS__> HARNESS_CAT(ID, _registrar){    \
      NAME, [](auto tag) { return &ID<typename decltype(tag)::type>; }};                              \
  template <class T>                                                                                  \
  static void ID()

// HARNESS_TEST_TYPES with attributes, given in parentheses:
// HARNESS_TEST_TYPES_WITH("parse", (.timeout_ms = 500), T, int, long).
#define HARNESS_TEST_TYPES_WITH(NAME, ATTRS, T, ...) \
  HARNESS_TEST_TYPES_WITH_(HARNESS_UNIQUE_ID(harness_types_), NAME, ATTRS, T, __VA_ARGS__)
#define HARNESS_ATTRS_UNPAREN_(...) __VA_ARGS__
#define HARNESS_TEST_TYPES_WITH_(ID, NAME, ATTRS, T, ...)                                              \
  template <class T>                                                                                  \
  static void ID();                                                                                   \
  static const ::harness::entry::detail::TypesRegistrar<__VA_ARGS__> HARNESS_CAT(ID, _registrar){    \
      NAME, [](auto tag) { return &ID<typename decltype(tag)::type>; },                               \
      ::harness::entry::TestAttrs{HARNESS_ATTRS_UNPAREN_ ATTRS}};                                     \
  template <class T>                                                                                  \
  static void ID()
