// A test's name in one of its three forms, with the column padding mode
// that benchmarks use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace harness::model {

enum class NamePadMode { None, OnRight };

class TestName {
 public:
  // The forms, in hashing order.
  enum class Form : std::uint8_t { StaticName = 0, OwnedName = 1, AlignedName = 2 };

  // A name referring to text that lives for the whole program.
  static TestName static_name(std::string_view text) { return TestName(Form::StaticName, text, {}, true, NamePadMode::None); }
  static TestName owned_name(std::string text) { return TestName(Form::OwnedName, {}, std::move(text), false, NamePadMode::None); }

  Form form() const { return form_; }
  // The name's text (no copy).
  std::string_view as_slice() const { return borrowed_ ? static_text_ : std::string_view(owned_text_); }
  // OnRight only for an aligned name whose mode is OnRight.
  NamePadMode padding() const { return form_ == Form::AlignedName ? pad_ : NamePadMode::None; }
  // An aligned name with the same text: static text stays borrowed, owned
  // text is copied.
  TestName with_padding(NamePadMode mode) const {
    return TestName(Form::AlignedName, static_text_, owned_text_, borrowed_, mode);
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
  TestName(Form form, std::string_view static_text, std::string owned_text, bool borrowed, NamePadMode pad)
      : form_(form), borrowed_(borrowed), pad_(pad), static_text_(borrowed ? static_text : std::string_view()),
        owned_text_(borrowed ? std::string() : std::move(owned_text)) {}

  Form form_;
  bool borrowed_;
  NamePadMode pad_;
  std::string_view static_text_;
  std::string owned_text_;
};

}  // namespace harness::model
