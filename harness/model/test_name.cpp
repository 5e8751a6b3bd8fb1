/*
 * Copies names so that an owned name never shares its buffer: the copy gets its own array and a
 * view onto it, while static text stays borrowed.
 */
#include "harness/model/test_name.hpp"

#include <algorithm>

namespace harness::model {

TestName::TestName(const TestName& other) : form_(other.form_), pad_(other.pad_), text_(other.text_) {
  if (other.owned_) own(other.text_);
}

void TestName::own(std::string_view text) {
  owned_ = std::make_unique_for_overwrite<char[]>(text.size());
  std::copy(text.begin(), text.end(), owned_.get());
  text_ = std::string_view(owned_.get(), text.size());
}

}  // namespace harness::model
