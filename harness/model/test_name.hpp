// A test's name in one of its three forms, with the column padding mode
// that benchmarks use.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace harness::model {

enum class NamePadMode : std::uint8_t { None, OnRight };

class TestName {
 public:
  // The forms, in hashing order.
  enum class Form : std::uint8_t { StaticName = 0, OwnedName = 1, AlignedName = 2 };

  // A name referring to text that lives for the whole program.
  static TestName static_name(std::string_view text) { return TestName(Form::StaticName, NamePadMode::None, text); }
  static TestName owned_name(std::string_view text) {
    TestName name(Form::OwnedName, NamePadMode::None, {});
    name.own(text);
    return name;
  }

  TestName(const TestName& other);
  TestName(TestName&& other) noexcept
      : form_(other.form_), pad_(other.pad_), text_(other.text_), owned_(std::move(other.owned_)) {
    if (owned_) other.text_ = {};
  }
  TestName& operator=(const TestName& other) {
    if (this != &other) *this = TestName(other);
    return *this;
  }
  TestName& operator=(TestName&& other) noexcept {
    if (this == &other) return *this;
    form_ = other.form_;
    pad_ = other.pad_;
    text_ = other.text_;
    owned_ = std::move(other.owned_);
    if (owned_) other.text_ = {};
    return *this;
  }
  ~TestName() = default;

  Form form() const { return form_; }
  // The name's text (no copy).
  std::string_view as_slice() const { return text_; }
  // OnRight only for an aligned name whose mode is OnRight.
  NamePadMode padding() const { return form_ == Form::AlignedName ? pad_ : NamePadMode::None; }
  // An aligned name with the same text: static text stays borrowed, owned
  // text is copied.
  TestName with_padding(NamePadMode mode) const {
    TestName aligned(*this);
    aligned.form_ = Form::AlignedName;
    aligned.pad_ = mode;
    return aligned;
  }

  // Feeds the hash stream: form index (8 bytes LE), the text, 0xFF, and for
  // an aligned name its padding index (8 bytes LE).
  template <class Hasher>
  void hash_into(Hasher& hasher) const {
    hasher.write_u64_le(static_cast<std::uint64_t>(form_));
    hasher.write(as_slice());
    hasher.write_u8(0xFF);
    if (form_ == Form::AlignedName) hasher.write_u64_le(pad_ == NamePadMode::OnRight ? 1 : 0);
  }

  bool operator==(const TestName& other) const {
    return form_ == other.form_ && as_slice() == other.as_slice() && padding() == other.padding();
  }

 private:
  TestName(Form form, NamePadMode pad, std::string_view text) : form_(form), pad_(pad), text_(text) {}

  // Points text_ at a private copy of `text`. A suite holds one name per
  // test, so the name is kept small: a view, and the copy behind it.
  void own(std::string_view text);

  Form form_;
  NamePadMode pad_;
  std::string_view text_;           // static text, or a view of owned_
  std::unique_ptr<char[]> owned_;  // null for static text
};

}  // namespace harness::model
