// GENERATE and Catch2's generators. The test body runs once per generated
// value: each value is a harness section that stays open to the end of the
// scope holding the GENERATE (run_state.hpp), so sections and generators
// after it run for every value, as in Catch2. The generator expression is
// made afresh on each pass and advanced to the pass's value; random()
// draws from the run's seed (--rng-seed), the same on every pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "harness/catch2_layer/registry.hpp"
#include "harness/catch2_layer/run_state.hpp"

namespace Catch {

// Keeps only the pointer, not a copy of the text, so the message must outlive the exception; every
// throw in this file passes a string literal, which does.
class GeneratorException : public std::exception {
 public:
  explicit GeneratorException(const char* message) : message_(message) {}
  const char* what() const noexcept override;

 private:
  const char* message_;
};

namespace Generators {

class GeneratorUntypedBase {
 public:
  GeneratorUntypedBase() = default;
  GeneratorUntypedBase(const GeneratorUntypedBase&) = default;
  GeneratorUntypedBase& operator=(const GeneratorUntypedBase&) = default;
  virtual ~GeneratorUntypedBase();
  // Moves to the next value; false when there is none.
  virtual bool next() = 0;
};

// get() returns the current value. The generators in this file are built already holding their
// first value, so get() is valid before any next(); next() then advances, and false means get() no
// longer names a value.
template <class T>
class IGenerator : public GeneratorUntypedBase {
 public:
  using type = T;
  virtual const T& get() const = 0;
};

// Owns its generator through unique_ptr, so it moves but does not copy; the pointer constructor
// takes ownership of the raw generator.
template <class T>
class GeneratorWrapper {
 public:
  using type = T;
  explicit GeneratorWrapper(std::unique_ptr<IGenerator<T>> generator) : generator_(std::move(generator)) {}
  explicit GeneratorWrapper(IGenerator<T>* generator) : generator_(generator) {}
  const T& get() const { return generator_->get(); }
  bool next() { return generator_->next(); }

 private:
  std::unique_ptr<IGenerator<T>> generator_;
};

template <class T>
class SingleValueGenerator final : public IGenerator<T> {
 public:
  explicit SingleValueGenerator(T value) : value_(std::move(value)) {}
  const T& get() const override { return value_; }
  bool next() override { return false; }

 private:
  T value_;
};

template <class T>
class FixedValuesGenerator final : public IGenerator<T> {
 public:
  explicit FixedValuesGenerator(std::initializer_list<T> values) : values_(values) {}
  explicit FixedValuesGenerator(std::vector<T> values) : values_(std::move(values)) {}
  const T& get() const override { return values_[index_]; }
  // Pre-increment, then compare: with three values next() returns true at index 1 and 2 and false
  // at 3, leaving index_ past the end.
  bool next() override { return ++index_ < values_.size(); }

 private:
  std::vector<T> values_;
  std::size_t index_ = 0;
};

template <class T>
GeneratorWrapper<std::decay_t<T>> value(T&& v) {
  return GeneratorWrapper<std::decay_t<T>>(
      std::make_unique<SingleValueGenerator<std::decay_t<T>>>(std::forward<T>(v)));
}
template <class T>
GeneratorWrapper<T> values(std::initializer_list<T> vs) {
  return GeneratorWrapper<T>(std::make_unique<FixedValuesGenerator<T>>(vs));
}

// The values of several generators one after another.
template <class T>
class Generators : public IGenerator<T> {
 public:
  // A fold calls add() on each argument in order; a wrapper is kept as is and any other argument
  // becomes a single-value generator of T.
  template <class... Gs>
  explicit Generators(Gs&&... generators) {
    generators_.reserve(sizeof...(Gs));
    (add(std::forward<Gs>(generators)), ...);
  }
  const T& get() const override { return generators_[current_].get(); }
  // A child that runs out hands over to the next one, which already holds its first value, so true
  // is returned without calling its next(). GENERATE(1, values({2, 3})) yields 1, 2, 3, then
  // false; the first test keeps later calls false.
  bool next() override {
    if (current_ >= generators_.size()) return false;
    if (generators_[current_].next()) return true;
    ++current_;
    return current_ < generators_.size();
  }

 private:
  void add(GeneratorWrapper<T>&& generator) { generators_.push_back(std::move(generator)); }
  void add(const T& v) { generators_.push_back(value(T(v))); }
  void add(T&& v) { generators_.push_back(value(std::move(v))); }
  // Converts other types to T first: with T = int, an argument 2.5 becomes int(2.5), that is 2.
  template <class U>
  void add(U&& v) {
    add(T(std::forward<U>(v)));
  }

  std::vector<GeneratorWrapper<T>> generators_;
  std::size_t current_ = 0;
};

// GENERATE(as<std::string>{}, "a", "b"): values of type T.
template <class T>
struct as {};

// The first argument fixes T: a wrapper gives its own T, a plain value its decayed type
// (GENERATE("a", "b") holds const char*), and as<T>{} names T outright, the next value being
// converted to it.
template <class T, class... Gs>
Generators<T> makeGenerators(GeneratorWrapper<T>&& generator, Gs&&... more) {
  return Generators<T>(std::move(generator), std::forward<Gs>(more)...);
}
template <class T>
Generators<T> makeGenerators(GeneratorWrapper<T>&& generator) {
  return Generators<T>(std::move(generator));
}
template <class T, class... Gs>
Generators<std::decay_t<T>> makeGenerators(T&& v, Gs&&... more) {
  return makeGenerators(value(std::forward<T>(v)), std::forward<Gs>(more)...);
}
template <class T, class U, class... Gs>
Generators<T> makeGenerators(as<T>, U&& v, Gs&&... more) {
  return makeGenerators(value(T(std::forward<U>(v))), std::forward<Gs>(more)...);
}

// ---- adapters ---------------------------------------------------------------

template <class T>
class TakeGenerator final : public IGenerator<T> {
 public:
  // returned_ counts values handed out, the current one included: take(3, range(1, 10)) starts on
  // 1, and next() answers true at counts 1 and 2 and false at 3, three values in all. If the
  // source ends early, returned_ jumps to target_ so later calls stay false.
  TakeGenerator(std::size_t target, GeneratorWrapper<T>&& generator)
      : generator_(std::move(generator)), target_(target) {}
  const T& get() const override { return generator_.get(); }
  bool next() override {
    ++returned_;
    if (returned_ >= target_) return false;
    const bool more = generator_.next();
    if (!more) returned_ = target_;
    return more;
  }

 private:
  GeneratorWrapper<T> generator_;
  std::size_t returned_ = 0;
  std::size_t target_;
};
template <class T>
GeneratorWrapper<T> take(std::size_t target, GeneratorWrapper<T>&& generator) {
  return GeneratorWrapper<T>(std::make_unique<TakeGenerator<T>>(target, std::move(generator)));
}

template <class T, class Predicate>
class FilterGenerator final : public IGenerator<T> {
 public:
  template <class P>
  FilterGenerator(P&& predicate, GeneratorWrapper<T>&& generator)
      : generator_(std::move(generator)), predicate_(std::forward<P>(predicate)) {
    // A rejected first value is skipped here, and the constructor throws when none passes:
    // filter(even, values({1, 2, 3, 4})) starts on 2, and next() skips 3 to reach 4.
    if (!predicate_(generator_.get()) && !next())
      throw GeneratorException("No valid value found in filtered generator");
  }
  const T& get() const override { return generator_.get(); }
  bool next() override {
    bool more = generator_.next();
    while (more && !predicate_(generator_.get())) more = generator_.next();
    return more;
  }

 private:
  GeneratorWrapper<T> generator_;
  Predicate predicate_;
};
template <class T, class Predicate>
GeneratorWrapper<T> filter(Predicate&& predicate, GeneratorWrapper<T>&& generator) {
  return GeneratorWrapper<T>(std::make_unique<FilterGenerator<T, std::decay_t<Predicate>>>(
      std::forward<Predicate>(predicate), std::move(generator)));
}

template <class T>
class RepeatGenerator final : public IGenerator<T> {
 public:
  RepeatGenerator(std::size_t repeats, GeneratorWrapper<T>&& generator)
      : generator_(std::move(generator)), target_repeats_(repeats) {}
  const T& get() const override {
    if (repeats_ == 0) return generator_.get();
    return returned_[index_];
  }
  // The first round passes the source through while copying each value into returned_; once the
  // source ends, the copies replay until repeats_ reaches target_repeats_. repeat(2, values({1,
  // 2})) gives 1, 2, 1, 2; repeat(1, ...) stops after the first round.
  bool next() override {
    if (repeats_ == 0) {
      returned_.push_back(generator_.get());
      if (generator_.next()) return true;
      ++repeats_;
      index_ = 0;
      return repeats_ < target_repeats_;
    }
    ++index_;
    if (index_ == returned_.size()) {
      index_ = 0;
      ++repeats_;
    }
    return repeats_ < target_repeats_;
  }

 private:
  GeneratorWrapper<T> generator_;
  std::vector<T> returned_;
  std::size_t target_repeats_;
  std::size_t repeats_ = 0;
  std::size_t index_ = 0;
};
template <class T>
GeneratorWrapper<T> repeat(std::size_t repeats, GeneratorWrapper<T>&& generator) {
  return GeneratorWrapper<T>(std::make_unique<RepeatGenerator<T>>(repeats, std::move(generator)));
}

template <class T, class U, class Func>
class MapGenerator final : public IGenerator<T> {
 public:
  // cache_ is computed in the initializer from generator_ and function_; this works only because
  // both are declared before cache_, so reordering the members would read them unconstructed.
  template <class F>
  MapGenerator(F&& function, GeneratorWrapper<U>&& generator)
      : generator_(std::move(generator)), function_(std::forward<F>(function)), cache_(function_(generator_.get())) {}
  const T& get() const override { return cache_; }
  bool next() override {
    const bool more = generator_.next();
    if (more) cache_ = function_(generator_.get());
    return more;
  }

 private:
  GeneratorWrapper<U> generator_;
  Func function_;
  T cache_;
};
template <class Func, class U, class T = std::decay_t<std::invoke_result_t<Func, U>>>
GeneratorWrapper<T> map(Func&& function, GeneratorWrapper<U>&& generator) {
  return GeneratorWrapper<T>(
      std::make_unique<MapGenerator<T, U, std::decay_t<Func>>>(std::forward<Func>(function), std::move(generator)));
}
// Lets the result type be written first, as map<double>(f, gen), instead of taking it from f's
// return type.
template <class T, class U, class Func>
GeneratorWrapper<T> map(Func&& function, GeneratorWrapper<U>&& generator) {
  return GeneratorWrapper<T>(
      std::make_unique<MapGenerator<T, U, std::decay_t<Func>>>(std::forward<Func>(function), std::move(generator)));
}

template <class T>
class ChunkGenerator final : public IGenerator<std::vector<T>> {
 public:
  // The first chunk takes the source's first size values, throwing if there are fewer; next()
  // starts a fresh chunk and returns false when the source ends partway, dropping the partial
  // chunk. chunk(2, values({1, 2, 3, 4, 5})) gives {1, 2} and {3, 4}; the 5 is dropped.
  ChunkGenerator(std::size_t size, GeneratorWrapper<T> generator) : generator_(std::move(generator)), size_(size) {
    chunk_.reserve(size_);
    if (size_ != 0) {
      chunk_.push_back(generator_.get());
      for (std::size_t i = 1; i < size_; ++i) {
        if (!generator_.next()) throw GeneratorException("Not enough values to initialize the first chunk");
        chunk_.push_back(generator_.get());
      }
    }
  }
  const std::vector<T>& get() const override { return chunk_; }
  bool next() override {
    chunk_.clear();
    for (std::size_t i = 0; i < size_; ++i) {
      if (!generator_.next()) return false;
      chunk_.push_back(generator_.get());
    }
    return true;
  }

 private:
  GeneratorWrapper<T> generator_;
  std::vector<T> chunk_;
  std::size_t size_;
};
template <class T>
GeneratorWrapper<std::vector<T>> chunk(std::size_t size, GeneratorWrapper<T>&& generator) {
  return GeneratorWrapper<std::vector<T>>(std::make_unique<ChunkGenerator<T>>(size, std::move(generator)));
}

// ---- ranges, tables, random values ----------------------------------------

template <class T>
class RangeGenerator final : public IGenerator<T> {
 public:
  // The sign of step sets the direction and end is excluded; a zero step, or a start already past
  // end in that direction, throws. range(1, 4) gives 1, 2, 3 and range(5, 2) gives 5, 4, 3.
  RangeGenerator(const T& start, const T& end, const T& step)
      : current_(start), end_(end), step_(step), positive_(step > T(0)) {
    if (step == T(0)) throw GeneratorException("Step shouldn't be zero");
    if (positive_ ? start > end : start < end) throw GeneratorException("Range has the wrong direction");
  }
  RangeGenerator(const T& start, const T& end) : RangeGenerator(start, end, start < end ? T(1) : T(-1)) {}
  const T& get() const override { return current_; }
  bool next() override {
    // The cast brings the sum back to T, since the addition promotes small integer types to int.
    current_ = static_cast<T>(current_ + step_);
    return positive_ ? current_ < end_ : current_ > end_;
  }

 private:
  T current_;
  T end_;
  T step_;
  bool positive_;
};
template <class T>
GeneratorWrapper<T> range(const T& start, const T& end, const T& step) {
  static_assert(std::is_arithmetic_v<T>, "range() needs numbers");
  return GeneratorWrapper<T>(std::make_unique<RangeGenerator<T>>(start, end, step));
}
template <class T>
GeneratorWrapper<T> range(const T& start, const T& end) {
  static_assert(std::is_integral_v<T>, "range(start, end) needs integers; give floating-point ranges a step");
  return GeneratorWrapper<T>(std::make_unique<RangeGenerator<T>>(start, end));
}

template <class It>
GeneratorWrapper<typename std::iterator_traits<It>::value_type> from_range(It from, It to) {
  using T = typename std::iterator_traits<It>::value_type;
  // The elements are copied into a vector at once, so the source range may change or go away after
  // the call.
  return GeneratorWrapper<T>(std::make_unique<FixedValuesGenerator<T>>(std::vector<T>(from, to)));
}
template <class Container>
GeneratorWrapper<typename Container::value_type> from_range(const Container& container) {
  return from_range(container.begin(), container.end());
}

// Ts appear only inside decay_t, which cannot be deduced, so they are written out: table<int,
// std::string>({{1, "a"}, {2, "b"}}) gives two tuples.
template <class... Ts>
GeneratorWrapper<std::tuple<Ts...>> table(std::initializer_list<std::tuple<std::decay_t<Ts>...>> tuples) {
  return values<std::tuple<Ts...>>(tuples);
}

// PCG32 (O'Neill's permuted congruential generator), kept here so that
// its numbers are the same on every platform and <random> stays out of
// test files.
class Pcg32 {
 public:
  // Starts from zero, steps once, adds the seed and steps again, so the seed is mixed into the
  // state before the first output.
  explicit Pcg32(std::uint64_t seed) {
    next();
    state_ += seed;
    next();
  }
  std::uint32_t next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    // The output comes from the state before the update: a xorshift of its high bits, rotated by
    // its top five bits (0 to 31). Masking 32 - rot with 31 keeps the left shift below 32 when rot
    // is 0, since shifting a 32-bit value by 32 is undefined.
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  std::uint64_t next64() { return (static_cast<std::uint64_t>(next()) << 32) | next(); }

 private:
  std::uint64_t state_ = 0;
};

// Uniform values in [low, high]: integers without bias (by rejection),
// floating-point values scaled from 53 random bits.
template <class T>
class RandomGenerator final : public IGenerator<T> {
 public:
  RandomGenerator(T low, T high) : engine_(seed()), low_(low), high_(high) { next(); }
  const T& get() const override { return current_; }
  bool next() override {
    if constexpr (std::is_floating_point_v<T>) {
      // The top 53 bits scaled by 2^-53 give unit in [0, 1), stretched over the span: low 0, high
      // 10 and unit 0.25 give 2.5.
      const double unit = static_cast<double>(engine_.next64() >> 11) * 0x1.0p-53;
      current_ = static_cast<T>(static_cast<double>(low_) + unit * (static_cast<double>(high_) - static_cast<double>(low_)));
    } else {
      using U = std::make_unsigned_t<std::conditional_t<std::is_same_v<T, bool>, unsigned char, T>>;
      // The span is taken in unsigned arithmetic so ranges across zero work: int low -3 and high 4
      // give span 7, count 8. bool goes through unsigned char because make_unsigned does not
      // accept bool.
      const std::uint64_t span = static_cast<std::uint64_t>(static_cast<U>(high_) - static_cast<U>(low_));
      std::uint64_t draw = engine_.next64();
      if (span != ~std::uint64_t{0}) {
        const std::uint64_t count = span + 1;
        // limit is the largest multiple of count not above the 64-bit maximum; rejecting draws at
        // or above it makes every remainder equally likely. A span of all ones covers every 64-bit
        // value, where count would wrap to zero, so the draw is then used as is.
        const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % count);
        while (draw >= limit) draw = engine_.next64();
        draw %= count;
      }
      // The sum wraps in U and is cast back: low -3 with draw 5 gives 2.
      current_ = static_cast<T>(static_cast<U>(static_cast<U>(low_) + static_cast<U>(draw)));
    }
    // next() always reports another value, so a finite count needs an adapter, as in take(3,
    // random(1, 6)).
    return true;
  }

 private:
  // The run's seed, and how many random generators this pass made before
  // this one: the same values on every pass, different ones for each.
  static std::uint64_t seed() { return harness::catch2_layer::next_random_seed(); }
  Pcg32 engine_;
  T low_;
  T high_;
  T current_{};
};
template <class T>
std::enable_if_t<std::is_arithmetic_v<T>, GeneratorWrapper<T>> random(T low, T high) {
  return GeneratorWrapper<T>(std::make_unique<RandomGenerator<T>>(low, high));
}

}  // namespace Generators
}  // namespace Catch

namespace harness::catch2_layer {

// The value of a GENERATE for this pass: the first value whose section this
// pass may enter. That section stays open (run_state.hpp); the pass's
// other generators and sections are its children.
template <class Make>
auto generated_value(const support::SourcePlace& where, const Make& make) {
  // make() builds a fresh generator on every pass; the loop walks its values in order, giving
  // value number index its own GeneratedSection at this place, and stops at the first one this
  // pass may enter.
  auto generator = make();
  using T = std::decay_t<decltype(generator.get())>;
  for (std::size_t index = 0;; ++index) {
    GeneratedSection section(index, where);
    if (section) {
      // The value is copied before next(), since next() may replace what get() refers to, as
      // MapGenerator and ChunkGenerator do; keep() is told whether another value follows.
      T value = generator.get();
      section.keep(generator.next());
      return value;
    }
    if (!generator.next()) break;
  }
  // A sibling section took this pass: the first value stands in, and the
  // values wait for the passes that reach them.
  return T(make().get());
}

}  // namespace harness::catch2_layer

namespace Catch::Generators {

// Catch2's entry point behind GENERATE, which suites may call too.
template <class Make>
auto generate(const char* /*name*/, const SourceLineInfo& where, const Make& make) {
  // The name is ignored; the SourceLineInfo becomes a SourcePlace with column 0.
  return harness::catch2_layer::generated_value(
      harness::support::SourcePlace(where.file, static_cast<unsigned>(where.line), 0), make);
}

}  // namespace Catch::Generators

#define HARNESS_C2_LINEINFO \
  ::Catch::SourceLineInfo { __FILE__, static_cast<std::size_t>(__LINE__) }

// GENERATE's place tells its values' sections from others on other lines.
#define HARNESS_C2_GENERATE_(CAPTURE, ...)                                                              \
  ::harness::catch2_layer::generated_value(::harness::support::SourcePlace::current(), CAPTURE {       \
    using namespace ::Catch::Generators;                                                              \
    return makeGenerators(__VA_ARGS__);                                                               \
  })
// The capture list sets what the expression may use: [] no test locals, [=] copies and [&]
// references. The lambda runs again on each pass, and once more when no section was entered, so
// [&] reads the variables anew each call; the using-directive lets range, values and the rest go
// unqualified.
#define HARNESS_C2_GENERATE(...) HARNESS_C2_GENERATE_([], __VA_ARGS__)
#define HARNESS_C2_GENERATE_COPY(...) HARNESS_C2_GENERATE_([=], __VA_ARGS__)
#define HARNESS_C2_GENERATE_REF(...) HARNESS_C2_GENERATE_([&], __VA_ARGS__)
