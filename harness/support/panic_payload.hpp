// What a panic carries: a text, or a value of some other type known only by
// its type name.
#pragma once

#include <string>
#include <utility>

namespace harness::support {

class PanicPayload {
 public:
  static PanicPayload text(std::string message) { return PanicPayload(true, std::move(message)); }
  static PanicPayload opaque(std::string type_name) { return PanicPayload(false, std::move(type_name)); }

  bool is_text() const { return is_text_; }
  // The message of a text payload.
  const std::string& text() const { return value_; }
  // The demangled type name of a non-text payload.
  const std::string& type_name() const { return value_; }

 private:
  PanicPayload(bool is_text, std::string value) : is_text_(is_text), value_(std::move(value)) {}
  bool is_text_;
  std::string value_;
};

}  // namespace harness::support
