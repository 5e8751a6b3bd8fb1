#include "harness/model/test_desc.hpp"

namespace harness::model {

std::string TestDesc::padded_name(std::size_t column, NamePadMode mode) const {
  std::string text(name.as_slice());
  // Bytes, not characters: the console computes the column the same way.
  if (mode == NamePadMode::OnRight && text.size() < column) text.append(column - text.size(), ' ');
  return text;
}

std::optional<std::string_view> TestDesc::test_mode() const {
  if (ignore) return std::nullopt;
  if (should_panic.kind != ShouldPanicMode::Kind::No) return "should panic";
  if (compile_fail) return "compile fail";
  if (no_run) return "compile";
  return std::nullopt;
}

}  // namespace harness::model
