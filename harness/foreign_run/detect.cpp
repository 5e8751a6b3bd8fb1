#include "harness/foreign_run/detect.hpp"

#include <algorithm>
#include <array>
#include <cstring>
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
constexpr std::size_t kChunk = 64 << 10;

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

// Whether `bytes` holds `mark`. The search runs on the part after the
// mangling prefix: '_' and 'N' fill symbol tables, and a search that stops
// at each of them costs several times one that stops at a digit.
bool holds(std::string_view bytes, std::string_view mark) {
  const std::size_t skip = std::min(mark.find_first_not_of("_ZN"), mark.size());
  const std::string_view anchor = mark.substr(skip);
  for (std::size_t at = bytes.find(anchor, skip); at != std::string_view::npos; at = bytes.find(anchor, at + 1))
    if (bytes.substr(at - skip, skip) == mark.substr(0, skip)) return true;
  return false;
}

// Adds to `found` (a bit per entry of kMarks) the marks `bytes` holds;
// marks already found are not looked for again.
unsigned find_marks(std::string_view bytes, unsigned& found) {
  for (std::size_t i = 0; i < kMarks.size(); ++i)
    if ((found & (1U << i)) == 0 && holds(bytes, kMarks[i].text)) found |= 1U << i;
  return found;
}

unsigned frameworks_of(unsigned found) {
  unsigned marks = 0;
  for (std::size_t i = 0; i < kMarks.size(); ++i)
    if ((found & (1U << i)) != 0) marks |= bit(kMarks[i].framework);
  return marks;
}

}  // namespace

unsigned framework_marks(std::string_view bytes) {
  unsigned found = 0;
  return frameworks_of(find_marks(bytes, found));
}

std::expected<foreign::Framework, std::string> detect_framework(const std::string& executable) {
  if (const auto named = platform::env_var("HARNESS_FRAMEWORK"); named && !named->empty()) {
    auto framework = foreign::parse_framework(*named);
    if (!framework) return std::unexpected("HARNESS_FRAMEWORK is `" + *named + "`, should be gtest, catch2 or doctest.");
    return *framework;
  }
  // A regular file only: a FIFO would keep the open waiting, a device the
  // reads going, for ever.
  auto file = platform::File::open_regular(executable);
  if (!file) return std::unexpected("cannot read `" + executable + "`: " + file.error().display());
  unsigned found = 0;
  // Chunks overlap by a mark's length, so none is missed at a boundary;
  // each is read in place after the kept overlap, never copied. A small
  // window stays in the cache and costs few page faults.
  std::string window(kLongestMark + kChunk, '\0');
  std::size_t kept = 0;
  for (;;) {
    auto got = file->read(window.data() + kept, kChunk);
    if (!got) return std::unexpected("cannot read `" + executable + "`: " + got.error().display());
    if (*got == 0) break;
    const std::size_t size = kept + *got;
    find_marks(std::string_view(window.data(), size), found);
    kept = std::min(size, kLongestMark);
    std::memmove(window.data(), window.data() + size - kept, kept);
  }
  const unsigned marks = frameworks_of(found);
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
