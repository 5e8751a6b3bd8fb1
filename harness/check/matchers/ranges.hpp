// Matchers of ranges (anything with begin() and end(), and arrays):
// elements_are, unordered_elements_are, contains, each, size_is, is_empty.
// Plain values among their arguments mean equals(value).
#pragma once

#include <cstddef>
#include <string>

#include "harness/check/matchers/core.hpp"

namespace harness::matchers {

namespace detail {

// A built-in array has no begin() or end() members, so it is accepted here separately; begin_of,
// end_of and size_of below handle both kinds.
template <class R>
inline constexpr bool Iterable = std::is_array_v<R> || check::detail::Range<R>;

// Detected only when size() can be called on a const range and converts to std::size_t; size_of
// uses it to avoid walking the range.
template <class R>
using size_op = decltype(static_cast<std::size_t>(std::declval<const R&>().size()));

// For an array, range + 0 decays it to a pointer to its first element, so both branches give an
// iterator that begin_of and end_of results can compare.
template <class R>
auto begin_of(const R& range) {
  if constexpr (std::is_array_v<R>) {
    return range + 0;
  } else {
    return range.begin();
  }
}
template <class R>
auto end_of(const R& range) {
  if constexpr (std::is_array_v<R>) {
    // For an int[3] the extent is 3, so this is the pointer one past the last element.
    return range + std::extent_v<R>;
  } else {
    return range.end();
  }
}

template <class R>
std::size_t size_of(const R& range) {
  if constexpr (std::is_array_v<R>) {
    return std::extent_v<R>;
  } else if constexpr (check::detail::is_detected<size_op, R>) {
    return static_cast<std::size_t>(range.size());
  } else {
    // Without a usable size(), the range is walked once from begin() to end(); an empty range
    // gives 0.
    std::size_t count = 0;
    for (auto it = range.begin(); it != range.end(); ++it) ++count;
    return count;
  }
}

// The type a dereferenced begin iterator yields, without const, volatile or reference: int for a
// const std::vector<int>.
template <class R>
using element_t = check::detail::remove_cvref_t<decltype(*begin_of(std::declval<const R&>()))>;

template <class R, class M, class = void>
inline constexpr bool RangeOf = false;
// The specialisation applies only to iterable R, so element_t is formed only for types that have
// elements; for anything else RangeOf stays false.
template <class R, class M>
inline constexpr bool RangeOf<R, M, std::enable_if_t<Iterable<R>>> = MatcherFor<M, element_t<R>>;

// "has 2 elements, expected 3"
std::string count_mismatch(std::size_t actual, std::size_t expected);
// "element 2 is 2, expected 5", with the expectation's own reason after.
std::string element_mismatch(std::size_t index, const std::string& element, const std::string& expected,
                             const std::string& reason);

// Which elements match which expectations, and a largest one-to-one
// pairing of them (augmenting paths; lists are short).
class Pairing {
 public:
  Pairing(std::size_t elements, std::size_t expectations);
  ~Pairing();
  Pairing(const Pairing&) = delete;
  Pairing& operator=(const Pairing&) = delete;

  // Marks that this element satisfies this expectation; fill makes every such call before solve()
  // runs.
  void allow(std::size_t element, std::size_t expectation);
  // True when every element has an expectation of its own and back.
  bool solve();
  // After solve(): the first element left without a partner, or the count
  // of elements when there is none; whether an expectation has a partner.
  std::size_t first_unpaired_element() const;
  bool paired(std::size_t expectation) const;

 private:
  struct State;
  State* state_;
};

// Tests every element against every expectation: elements times expectations calls of match. The
// callback returns true so that all() goes on to the next expectation after each one.
template <class R, class... M>
void fill(Pairing& pairing, const R& range, const Slots<M...>& expectations) {
  std::size_t index = 0;
  for (auto it = begin_of(range); it != end_of(range); ++it, ++index) {
    expectations.all([&](std::size_t expectation, const auto& matcher) {
      if (matcher.match(*it)) pairing.allow(index, expectation);
      return true;
    });
  }
}

}  // namespace detail

// Keeps one matcher per position; match and explain advance a single iterator inside the all()
// callback, so element i meets matcher i.
template <class... M>
class ElementsAre {
 public:
  explicit ElementsAre(M... expected) : expected_{{static_cast<M&&>(expected)}...} {}

  template <class R, std::enable_if_t<detail::Iterable<R> && (detail::RangeOf<R, M> && ...), int> = 0>
  bool match(const R& range) const {
    // Checking the size first keeps the iterator advanced in the callback from passing the end: a
    // 2-element range against 3 matchers fails here.
    if (detail::size_of(range) != sizeof...(M)) return false;
    auto it = detail::begin_of(range);
    // Each call advances the iterator once, and a false result ends all(), so the walk stops at
    // the first element that fails.
    return expected_.all([&](std::size_t, const auto& matcher) { return static_cast<bool>(matcher.match(*it++)); });
  }
  std::string describe() const { return "elements are " + list(); }
  template <class R>
  std::string explain(const R& range) const {
    const std::size_t count = detail::size_of(range);
    // With 2 elements and 3 matchers this gives the count message, and no element is examined.
    if (count != sizeof...(M)) return detail::count_mismatch(count, sizeof...(M));
    std::string out;
    auto it = detail::begin_of(range);
    // Only the first failing element is reported: the callback returns false after setting out.
    // When every element matches, out stays empty.
    expected_.all([&](std::size_t index, const auto& matcher) {
      const auto& element = *it++;
      if (matcher.match(element)) return true;
      out = detail::element_mismatch(index, check::to_text(element), detail::item_text(matcher),
                                     detail::explain_of(matcher, element));
      return false;
    });
    return out;
  }

 private:
  // The item texts joined by ", " inside braces; list() is also used by UnorderedElementsAre's
  // description.
  std::string list() const {
    std::string out = "{";
    expected_.all([&](std::size_t index, const auto& matcher) {
      if (index > 0) out += ", ";
      out += detail::item_text(matcher);
      return true;
    });
    return out + "}";
  }

  detail::Slots<M...> expected_;

  // Lets UnorderedElementsAre reach expected_ and list() of the ElementsAre it holds.
  template <class...>
  friend class UnorderedElementsAre;
};

// Holds an ElementsAre only for its matchers and their text. A match needs a one-to-one assignment
// of elements to expectations, found by Pairing, so a matcher that several elements satisfy cannot
// take an element that another matcher needs.
template <class... M>
class UnorderedElementsAre {
 public:
  explicit UnorderedElementsAre(M... expected) : in_order_(static_cast<M&&>(expected)...) {}

  template <class R, std::enable_if_t<detail::Iterable<R> && (detail::RangeOf<R, M> && ...), int> = 0>
  bool match(const R& range) const {
    const std::size_t count = detail::size_of(range);
    // Equal counts are required, so solve() can succeed only by pairing every element.
    if (count != sizeof...(M)) return false;
    detail::Pairing pairing(count, sizeof...(M));
    detail::fill(pairing, range, in_order_.expected_);
    return pairing.solve();
  }
  std::string describe() const { return "elements are " + in_order_.list() + " in any order"; }
  // The first element left over and the expectations it could have met.
  template <class R>
  std::string explain(const R& range) const {
    const std::size_t count = detail::size_of(range);
    if (count != sizeof...(M)) return detail::count_mismatch(count, sizeof...(M));
    detail::Pairing pairing(count, sizeof...(M));
    detail::fill(pairing, range, in_order_.expected_);
    // An empty explanation means the range matches.
    if (pairing.solve()) return {};
    auto it = detail::begin_of(range);
    // The iterator is stepped forward from the start, one element at a time, to the first unpaired
    // index, because the range's iterator may not allow jumps.
    for (std::size_t i = pairing.first_unpaired_element(); i > 0; --i) ++it;
    std::string left = "one of {";
    // Only expectations that solve() left without a partner are listed. For {1, 5} against (1, 2),
    // element 1 (value 5) is reported against one of {2}.
    in_order_.expected_.all([&](std::size_t index, const auto& matcher) {
      if (pairing.paired(index)) return true;
      // The brace is the last character only before the first entry, so no comma goes ahead of it.
      if (left.back() != '{') left += ", ";
      left += detail::item_text(matcher);
      return true;
    });
    return detail::element_mismatch(pairing.first_unpaired_element(), check::to_text(*it), left + "}", {});
  }

 private:
  ElementsAre<M...> in_order_;
};

// True at the first element that matches, so the rest are not visited; an empty range gives false.
template <class M>
class Contains {
 public:
  explicit Contains(M element) : element_(static_cast<M&&>(element)) {}

  template <class R, std::enable_if_t<detail::RangeOf<R, M>, int> = 0>
  bool match(const R& range) const {
    for (auto it = detail::begin_of(range); it != detail::end_of(range); ++it)
      if (element_.match(*it)) return true;
    return false;
  }
  std::string describe() const { return "contains " + detail::item_text(element_); }

 private:
  M element_;
};

// False at the first element that fails; an empty range gives true, since no element fails.
template <class M>
class Each {
 public:
  explicit Each(M element) : element_(static_cast<M&&>(element)) {}

  template <class R, std::enable_if_t<detail::RangeOf<R, M>, int> = 0>
  bool match(const R& range) const {
    for (auto it = detail::begin_of(range); it != detail::end_of(range); ++it)
      if (!element_.match(*it)) return false;
    return true;
  }
  std::string describe() const { return "each " + element_.describe(); }
  // The first element that fails, and why.
  template <class R>
  std::string explain(const R& range) const {
    std::size_t index = 0;
    for (auto it = detail::begin_of(range); it != detail::end_of(range); ++it, ++index) {
      // The expectation part is left empty; only the element and the inner matcher's reason are
      // shown.
      if (!element_.match(*it))
        return detail::element_mismatch(index, check::to_text(*it), {}, detail::explain_of(element_, *it));
    }
    return {};
  }

 private:
  M element_;
};

template <class M>
class SizeIs {
 public:
  explicit SizeIs(M size) : size_(static_cast<M&&>(size)) {}

  // The size matcher must accept a std::size_t; size_of may walk the range when it has no size().
  template <class R, std::enable_if_t<detail::Iterable<R> && MatcherFor<M, std::size_t>, int> = 0>
  bool match(const R& range) const {
    return size_.match(detail::size_of(range));
  }
  std::string describe() const { return "size is " + detail::item_text(size_); }
  template <class R>
  std::string explain(const R& range) const {
    return "size is " + check::to_text(detail::size_of(range));
  }

 private:
  M size_;
};

// Emptiness is tested by comparing begin with end, so match never counts elements; explain does,
// to show the size.
class IsEmpty {
 public:
  template <class R, std::enable_if_t<detail::Iterable<R>, int> = 0>
  bool match(const R& range) const {
    return detail::begin_of(range) == detail::end_of(range);
  }
  std::string describe() const { return "empty"; }
  template <class R>
  std::string explain(const R& range) const {
    return "size is " + check::to_text(detail::size_of(range));
  }
};

// Each argument is forwarded and turned into its matcher type, so the classes are always
// instantiated with matcher types.
template <class... Xs>
ElementsAre<detail::matcher_t<Xs>...> elements_are(Xs&&... expected) {
  return ElementsAre<detail::matcher_t<Xs>...>(detail::as_matcher(static_cast<Xs&&>(expected))...);
}

template <class... Xs>
UnorderedElementsAre<detail::matcher_t<Xs>...> unordered_elements_are(Xs&&... expected) {
  return UnorderedElementsAre<detail::matcher_t<Xs>...>(detail::as_matcher(static_cast<Xs&&>(expected))...);
}

template <class X>
Contains<detail::matcher_t<X>> contains(X&& element) {
  return Contains<detail::matcher_t<X>>(detail::as_matcher(static_cast<X&&>(element)));
}

template <class X>
Each<detail::matcher_t<X>> each(X&& element) {
  return Each<detail::matcher_t<X>>(detail::as_matcher(static_cast<X&&>(element)));
}

template <class X>
SizeIs<detail::matcher_t<X>> size_is(X&& size) {
  return SizeIs<detail::matcher_t<X>>(detail::as_matcher(static_cast<X&&>(size)));
}

// Has no state and needs no argument, so a default-built object is returned.
inline IsEmpty is_empty() { return {}; }

}  // namespace harness::matchers
