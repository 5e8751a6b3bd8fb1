// Matchers of what a value holds: has_value for std::optional and its
// kind, pointee for raw and smart pointers (has_value takes those too).
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "harness/check/matchers/core.hpp"

namespace harness::matchers {

namespace detail {

// A pointer-like type must both dereference and test as bool; match tests it before dereferencing.
template <class P>
using pointer_ops =
    std::void_t<decltype(*std::declval<const P&>()), decltype(static_cast<bool>(std::declval<const P&>()))>;
template <class P>
using get_op = decltype(std::declval<const P&>().get());

// Optionals also dereference and test as bool, so they are excluded here; this keeps HasValue's
// two match overloads from both applying. Besides raw pointers, only classes with get() count.
template <class P>
inline constexpr bool PointerLike = !check::detail::OptionalLike<P> && check::detail::is_detected<pointer_ops, P> &&
                                    (std::is_pointer_v<P> || check::detail::is_detected<get_op, P>);

template <class P>
using pointee_t = check::detail::remove_cvref_t<decltype(*std::declval<const P&>())>;

// What has_value() without an expectation asks of the value held.
struct Anything {
  template <class T>
  bool match(const T&) const {
    return true;
  }
  std::string describe() const { return "anything"; }
};

}  // namespace detail

template <class M>
class HasValue {
 public:
  explicit HasValue(M inner) : inner_(static_cast<M&&>(inner)) {}

  template <class O, std::enable_if_t<check::detail::OptionalLike<O> && MatcherFor<M, typename O::value_type>, int> = 0>
  bool match(const O& value) const {
    // The && stops before *value when the optional is empty, so the inner matcher never sees a
    // missing value.
    return value.has_value() && inner_.match(*value);
  }
  template <class P, std::enable_if_t<detail::PointerLike<P> && MatcherFor<M, detail::pointee_t<P>>, int> = 0>
  bool match(const P& pointer) const {
    return static_cast<bool>(pointer) && inner_.match(*pointer);
  }
  std::string describe() const {
    if constexpr (std::is_same_v<M, detail::Anything>) {
      return "has a value";
    } else {
      return "has value " + detail::item_text(inner_);
    }
  }
  // The branch is chosen at compile time: anything that is not PointerLike is treated as an
  // optional and needs has_value().
  template <class O>
  std::string explain(const O& value) const {
    if constexpr (detail::PointerLike<O>) {
      if (!static_cast<bool>(value)) return "is null";
    } else {
      if (!value.has_value()) return "has no value";
    }
    // With a value present, the inner matcher's reason for that value is given.
    return detail::explain_of(inner_, *value);
  }

 private:
  M inner_;
};

template <class M>
class Pointee {
 public:
  explicit Pointee(M inner) : inner_(static_cast<M&&>(inner)) {}

  template <class P, std::enable_if_t<detail::PointerLike<P> && MatcherFor<M, detail::pointee_t<P>>, int> = 0>
  bool match(const P& pointer) const {
    // A null pointer fails here without being dereferenced.
    return static_cast<bool>(pointer) && inner_.match(*pointer);
  }
  std::string describe() const { return "points to " + detail::item_text(inner_); }
  // A pointer prints as an address: this says what it points to.
  template <class P>
  std::string explain(const P& pointer) const {
    if (!static_cast<bool>(pointer)) return "is null";
    return detail::with_reason("points to " + check::to_text(*pointer), detail::explain_of(inner_, *pointer));
  }

 private:
  M inner_;
};

template <class X>
HasValue<detail::matcher_t<X>> has_value(X&& inner) {
  return HasValue<detail::matcher_t<X>>(detail::as_matcher(static_cast<X&&>(inner)));
}

// Anything accepts any value, so this asks only that a value is present; describe() gives "has a
// value" for it.
inline HasValue<detail::Anything> has_value() { return HasValue<detail::Anything>(detail::Anything{}); }

template <class X>
Pointee<detail::matcher_t<X>> pointee(X&& inner) {
  return Pointee<detail::matcher_t<X>>(detail::as_matcher(static_cast<X&&>(inner)));
}

}  // namespace harness::matchers
