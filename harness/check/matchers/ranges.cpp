// The library side of the range matchers: their failure texts and the
// pairing of elements with expectations in any order.
#include "harness/check/matchers/ranges.hpp"

#include <algorithm>
#include <vector>

namespace harness::matchers::detail {

// Builds the count failure, e.g. actual 1 and expected 3 give "has 1 element, expected 3".
std::string count_mismatch(std::size_t actual, std::size_t expected) {
  return "has " + std::to_string(actual) + (actual == 1 ? " element" : " elements") + ", expected " +
         std::to_string(expected);
}

// An empty reason leaves the head unchanged, so callers may pass whatever explain returned.
std::string with_reason(std::string head, const std::string& reason) {
  if (!reason.empty()) head += ": " + reason;
  return head;
}

// An empty `expected` drops its clause: index 2, element "2", expected "5", reason "x" give
// "element 2 is 2, expected 5: x".
std::string element_mismatch(std::size_t index, const std::string& element, const std::string& expected,
                             const std::string& reason) {
  std::string head = "element " + std::to_string(index) + " is " + element;
  if (!expected.empty()) head += ", expected " + expected;
  return with_reason(std::move(head), reason);
}

// `allowed` is row-major, one row per element; the sentinel values `elements` and `expectations`
// mark a side as unpaired.
struct Pairing::State {
  std::size_t elements;
  std::size_t expectations;
  std::vector<char> allowed;                  // elements x expectations
  std::vector<std::size_t> element_of;        // per expectation; `elements` when unpaired
  std::vector<std::size_t> expectation_of;    // per element; `expectations` when unpaired

  bool allows(std::size_t element, std::size_t expectation) const {
    return allowed[element * expectations + expectation] != 0;
  }

  // Kuhn's augmenting path from `element`, visiting each expectation once.
  bool augment(std::size_t element, std::vector<char>& seen) {
    // `seen` keeps one search from revisiting an expectation; an expectation is taken if free or
    // if its current element can be moved to another.
    for (std::size_t e = 0; e < expectations; ++e) {
      if (!allows(element, e) || seen[e] != 0) continue;
      seen[e] = 1;
      if (element_of[e] == elements || augment(element_of[e], seen)) {
        element_of[e] = element;
        expectation_of[element] = e;
        return true;
      }
    }
    return false;
  }
};

// Every element and expectation starts unpaired, with the sentinels, and nothing allowed until
// allow() is called.
Pairing::Pairing(std::size_t elements, std::size_t expectations)
    : state_(new State{elements, expectations, std::vector<char>(elements * expectations, 0),
                       std::vector<std::size_t>(expectations, elements),
                       std::vector<std::size_t>(elements, expectations)}) {}

Pairing::~Pairing() { delete state_; }

void Pairing::allow(std::size_t element, std::size_t expectation) {
  state_->allowed[element * state_->expectations + expectation] = 1;
}

// One augmenting search per element, with `seen` cleared each time; success needs every element
// and every expectation paired, so 2 elements against 3 expectations always fail.
bool Pairing::solve() {
  std::size_t paired = 0;
  std::vector<char> seen(state_->expectations);
  for (std::size_t element = 0; element < state_->elements; ++element) {
    std::fill(seen.begin(), seen.end(), 0);
    if (state_->augment(element, seen)) ++paired;
  }
  return paired == state_->elements && paired == state_->expectations;
}

// Meaningful after solve(); returns `elements` when each element found an expectation.
std::size_t Pairing::first_unpaired_element() const {
  for (std::size_t element = 0; element < state_->elements; ++element)
    if (state_->expectation_of[element] == state_->expectations) return element;
  return state_->elements;
}

bool Pairing::paired(std::size_t expectation) const {
  return state_->element_of[expectation] != state_->elements;
}

}  // namespace harness::matchers::detail
