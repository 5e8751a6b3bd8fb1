#include "harness/foreign_run/detect.hpp"

#include <array>
#include <string_view>

#include "harness/platform/env.hpp"
#include "harness/platform/file.hpp"

namespace harness::foreign_run {

namespace {

struct Mark {
  foreign::Framework framework;
  std::string_view text;
};

// Mangled namespaces (the classes a test derives from or calls), and
// options that only each framework's own runner parses.
constexpr std::array kMarks{
    Mark{foreign::Framework::Gtest, "_ZN7testing8internal"},
    Mark{foreign::Framework::Gtest, "N7testing4TestE"},
    Mark{foreign::Framework::Gtest, "gtest_list_tests"},
    Mark{foreign::Framework::Catch2, "_ZN5Catch"},
    Mark{foreign::Framework::Catch2, "list-test-names-only"},
    Mark{foreign::Framework::Doctest, "_ZN7doctest"},
    Mark{foreign::Framework::Doctest, "list-test-cases"},
};

constexpr std::size_t kLongestMark = 24;
constexpr std::size_t kChunk = 1 << 20;

unsigned bit(foreign::Framework framework) { return 1U << static_cast<unsigned>(framework); }

std::string which(unsigned marks) {
  std::string names;
  for (const auto framework : {foreign::Framework::Gtest, foreign::Framework::Catch2, foreign::Framework::Doctest}) {
    if ((marks & bit(framework)) == 0) continue;
    if (!names.empty()) names += ", ";
    names += foreign::framework_name(framework);
  }
  return names;
}

}  // namespace

unsigned framework_marks(std::string_view bytes) {
  unsigned marks = 0;
  for (const Mark& mark : kMarks)
    if (bytes.find(mark.text) != std::string_view::npos) marks |= bit(mark.framework);
  return marks;
}

std::expected<foreign::Framework, std::string> detect_framework(const std::string& executable) {
  if (const auto named = platform::env_var("HARNESS_FRAMEWORK"); named && !named->empty()) {
    auto framework = foreign::parse_framework(*named);
    if (!framework) return std::unexpected("HARNESS_FRAMEWORK is `" + *named + "`, should be gtest, catch2 or doctest.");
    return *framework;
  }
  auto file = platform::File::open_read(executable);
  if (!file) return std::unexpected("cannot read `" + executable + "`: " + file.error().display());
  unsigned marks = 0;
  // Chunks overlap by a mark's length, so none is missed at a boundary.
  std::string window;
  std::string chunk(kChunk, '\0');
  for (;;) {
    auto got = file->read(chunk.data(), chunk.size());
    if (!got) return std::unexpected("cannot read `" + executable + "`: " + got.error().display());
    if (*got == 0) break;
    window.append(chunk.data(), *got);
    marks |= framework_marks(window);
    if (window.size() > kLongestMark) window.erase(0, window.size() - kLongestMark);
  }
  if (marks == bit(foreign::Framework::Gtest) || marks == bit(foreign::Framework::Catch2) ||
      marks == bit(foreign::Framework::Doctest)) {
    for (const auto framework : {foreign::Framework::Gtest, foreign::Framework::Catch2, foreign::Framework::Doctest})
      if (marks == bit(framework)) return framework;
  }
  if (marks != 0) {
    return std::unexpected("`" + executable + "` holds the marks of several frameworks (" + which(marks) +
                           "); set HARNESS_FRAMEWORK=gtest, catch2 or doctest to say which to run.");
  }
  return std::unexpected("`" + executable +
                         "` is not a GoogleTest, Catch2 or doctest test executable (set HARNESS_FRAMEWORK=gtest, "
                         "catch2 or doctest if it is one).");
}

}  // namespace harness::foreign_run
