// Value-parameterised tests: TEST_P, INSTANTIATE_TEST_SUITE_P and the
// generators (Values, ValuesIn, Range, Bool, Combine). Each parameter of
// each instantiation is its own harness test, Prefix/Suite::Name/0 (or the
// name generator's suffix). TEST_P and its instantiations meet whichever
// comes first during static initialisation.
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "harness/gtest_layer/test.hpp"

namespace testing {

template <class T>
class WithParamInterface {
 public:
  using ParamType = T;
  virtual ~WithParamInterface() = default;
  // The running test's parameter (on the test's own thread).
  static const T& GetParam() { return *static_cast<const T*>(harness::gtest_layer::current_param()); }
};

template <class T>
class TestWithParam : public Test, public WithParamInterface<T> {};

template <class T>
struct TestParamInfo {
  TestParamInfo(const T& a_param, std::size_t an_index) : param(a_param), index(an_index) {}
  T param;
  std::size_t index;
};

// A name generator: the parameter's printed form.
struct PrintToStringParamName {
  template <class T>
  std::string operator()(const TestParamInfo<T>& info) const {
    return PrintToString(info.param);
  }
};

}  // namespace testing

namespace harness::gtest_layer {

// Generators turn into the list of parameters of type T.
template <class... V>
class ValueArray {
 public:
  explicit ValueArray(V... values) : values_(std::move(values)...) {}
  template <class T>
  std::vector<T> as() const {
    return std::apply([](const auto&... v) { return std::vector<T>{static_cast<T>(v)...}; }, values_);
  }

 private:
  std::tuple<V...> values_;
};

template <class E>
class ValueList {
 public:
  explicit ValueList(std::vector<E> values) : values_(std::move(values)) {}
  template <class T>
  std::vector<T> as() const {
    std::vector<T> out;
    for (const E& value : values_) out.push_back(static_cast<T>(value));
    return out;
  }

 private:
  std::vector<E> values_;
};

template <class T, class G>
std::vector<T> values_of(const G& generator) {
  return generator.template as<T>();
}

template <class... G>
class CartesianProduct {
 public:
  explicit CartesianProduct(G... generators) : generators_(std::move(generators)...) {}
  template <class T>
  std::vector<T> as() const {
    return product<T>(std::index_sequence_for<G...>{});
  }

 private:
  template <class T, std::size_t... I>
  std::vector<T> product(std::index_sequence<I...>) const {
    const auto lists = std::make_tuple(values_of<std::tuple_element_t<I, T>>(std::get<I>(generators_))...);
    std::vector<T> out;
    const std::size_t sizes[] = {std::get<I>(lists).size()...};
    std::size_t total = 1;
    for (const std::size_t size : sizes) total *= size;
    for (std::size_t n = 0; n < total; ++n) {
      // The last generator varies fastest, as GoogleTest orders them.
      std::size_t at[sizeof...(G)] = {};
      std::size_t rest = n;
      for (std::size_t k = sizeof...(G); k-- > 0;) {
        at[k] = rest % sizes[k];
        rest /= sizes[k];
      }
      out.push_back(T(std::get<I>(lists)[at[I]]...));
    }
    return out;
  }

  std::tuple<G...> generators_;
};

// The parameters of one instantiation and their names.
// A deque, so that each parameter has an address (vector<bool> has none).
template <class T>
struct Instantiation {
  std::string prefix;
  std::deque<T> values;
  std::vector<std::string> names;
  support::SourcePlace where;
};

template <class T>
struct ParamsOf {
  template <class G>
  explicit ParamsOf(const G& generator) : values(values_of<T>(generator)) {
    for (std::size_t i = 0; i < values.size(); ++i) names.push_back(std::to_string(i));
  }
  template <class G, class Namer>
  ParamsOf(const G& generator, Namer namer) : values(values_of<T>(generator)) {
    for (std::size_t i = 0; i < values.size(); ++i) names.push_back(namer(testing::TestParamInfo<T>(values[i], i)));
  }
  std::vector<T> values;
  std::vector<std::string> names;
};

// What the run checks of a parameterised suite: GoogleTest adds a failing
// test for one whose TEST_Ps or instantiations give no test. Made during
// static initialisation; lives as long as the program.
struct SuiteUse {
  std::string name;
  support::SourcePlace where;  // of its first TEST_P or instantiation
  bool typed;                  // type-parameterised (REGISTER_TYPED_TEST_SUITE_P)
  bool has_tests = false;      // TEST_P or REGISTER_TYPED_TEST_SUITE_P seen
  bool generated = false;      // some instantiation gave a test
};
// A new record for the value-parameterised suite `name` (one per fixture).
SuiteUse& value_suite_use(const char* name, support::SourcePlace where);
// GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST; returns 0.
int allow_uninstantiated(const char* name);

// The patterns (TEST_P) and instantiations of one fixture; each pair is
// registered once, when the later of the two arrives.
template <class Fixture>
class ParamSuite {
 public:
  using T = typename Fixture::ParamType;

  int add_pattern(const char* suite, const char* name, Factory make, support::SourcePlace where) {
    suite_ = suite;
    use(where).has_tests = true;
    patterns_.push_back(Pattern{name, make, where});
    for (const auto& inst : instantiations_) expand(*inst, patterns_.back());
    return 0;
  }
  int add_instantiation(const char* suite, const char* prefix, ParamsOf<T> params, support::SourcePlace where) {
    suite_ = suite;
    if (!params.values.empty()) use(where).generated = true;
    instantiations_.push_back(
        std::make_unique<Instantiation<T>>(Instantiation<T>{
            prefix, std::deque<T>(params.values.begin(), params.values.end()), std::move(params.names), where}));
    for (const auto& pattern : patterns_) expand(*instantiations_.back(), pattern);
    return 0;
  }

 private:
  struct Pattern {
    std::string name;
    Factory make;
    support::SourcePlace where;
  };

  SuiteUse& use(support::SourcePlace where) {
    if (use_ == nullptr) use_ = &value_suite_use(suite_.c_str(), where);
    return *use_;
  }

  void expand(const Instantiation<T>& inst, const Pattern& pattern) {
    const std::string suite = inst.prefix.empty() ? suite_ : inst.prefix + "/" + suite_;
    for (std::size_t i = 0; i < inst.values.size(); ++i) {
      register_test({suite, pattern.name + "/" + inst.names[i], {}, testing::PrintToString(inst.values[i]),
                     pattern.make, hooks_of<Fixture>(), &inst.values[i], pattern.where});
    }
  }

  std::string suite_;
  SuiteUse* use_ = nullptr;
  std::vector<Pattern> patterns_;
  std::vector<std::unique_ptr<Instantiation<T>>> instantiations_;  // stable addresses
};

template <class Fixture>
ParamSuite<Fixture>& param_suite() {
  static ParamSuite<Fixture> suite;
  return suite;
}

}  // namespace harness::gtest_layer

namespace testing {

template <class... V>
harness::gtest_layer::ValueArray<V...> Values(V... values) {
  return harness::gtest_layer::ValueArray<V...>(std::move(values)...);
}

template <class Iterator>
auto ValuesIn(Iterator begin, Iterator end) {
  using E = typename std::iterator_traits<Iterator>::value_type;
  return harness::gtest_layer::ValueList<E>(std::vector<E>(begin, end));
}
template <class T, std::size_t N>
auto ValuesIn(const T (&array)[N]) {
  return ValuesIn(array, array + N);
}
template <class Container>
auto ValuesIn(const Container& container) {
  return ValuesIn(container.begin(), container.end());
}

template <class T, class S>
harness::gtest_layer::ValueList<T> Range(T begin, T end, S step) {
  std::vector<T> values;
  for (T value = begin; value < end; value = static_cast<T>(value + step)) values.push_back(value);
  return harness::gtest_layer::ValueList<T>(std::move(values));
}
template <class T>
harness::gtest_layer::ValueList<T> Range(T begin, T end) {
  return Range(begin, end, 1);
}

inline harness::gtest_layer::ValueArray<bool, bool> Bool() { return harness::gtest_layer::ValueArray<bool, bool>(false, true); }

template <class... G>
harness::gtest_layer::CartesianProduct<G...> Combine(const G&... generators) {
  return harness::gtest_layer::CartesianProduct<G...>(generators...);
}

}  // namespace testing

#define TEST_P(SUITE, NAME)                                                                        \
  class SUITE##_##NAME##_Test : public SUITE {                                                     \
   public:                                                                                         \
    SUITE##_##NAME##_Test() = default;                                                             \
    void TestBody() override;                                                                      \
                                                                                                   \
   private:                                                                                        \
    static const int gtest_layer_registered_;                                                      \
  };                                                                                               \
  const int SUITE##_##NAME##_Test::gtest_layer_registered_ =                                       \
      ::harness::gtest_layer::param_suite<SUITE>().add_pattern(                                    \
          #SUITE, #NAME, &::harness::gtest_layer::make_test<SUITE, SUITE##_##NAME##_Test>,         \
          ::harness::support::SourcePlace::current());                                             \
  void SUITE##_##NAME##_Test::TestBody()

// The prefix may be empty: the suite then keeps its own name.
#define INSTANTIATE_TEST_SUITE_P(PREFIX, SUITE, ...)                                                  \
  static const int GTEST_LAYER_CAT(gtest_layer_instantiation_##SUITE##_, __LINE__) =                 \
      ::harness::gtest_layer::param_suite<SUITE>().add_instantiation(                                 \
          #SUITE, #PREFIX, ::harness::gtest_layer::ParamsOf<SUITE::ParamType>(__VA_ARGS__),           \
          ::harness::support::SourcePlace::current())
#define INSTANTIATE_TEST_CASE_P(PREFIX, SUITE, ...) INSTANTIATE_TEST_SUITE_P(PREFIX, SUITE, __VA_ARGS__)
// A suite that may stay without instantiations: no failing test for it.
// At namespace scope only, as GoogleTest's.
#define GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SUITE)          \
  namespace gtest_layer_namespace_scope_only_ {}                      \
  static const int GTEST_LAYER_CAT(gtest_layer_allow_##SUITE##_, __LINE__) = \
      ::harness::gtest_layer::allow_uninstantiated(#SUITE)
