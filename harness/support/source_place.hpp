// Where code stands in the source, taken at the call site like
// std::source_location::current(). Where the library lacks
// std::source_location (C++17, or clang before 15 with libstdc++) the
// builtins stand in; a compiler without __builtin_COLUMN (g++) gives column 0.
#pragma once

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace harness::support {

class SourcePlace {
 public:
  constexpr SourcePlace() = default;
  constexpr SourcePlace(const char* file, unsigned line, unsigned column) : file_(file), line_(line), column_(column) {}

#if defined(__cpp_lib_source_location)
  static constexpr SourcePlace current(std::source_location where = std::source_location::current()) noexcept {
    return {where.file_name(), where.line(), where.column()};
  }
#elif defined(__has_builtin) && __has_builtin(__builtin_COLUMN)
  static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                       unsigned column = __builtin_COLUMN()) noexcept {
    return {file, line, column};
  }
#else
  static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) noexcept {
    return {file, line, 0};
  }
#endif

  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }
  constexpr unsigned column() const { return column_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
  unsigned column_ = 0;
};

}  // namespace harness::support
