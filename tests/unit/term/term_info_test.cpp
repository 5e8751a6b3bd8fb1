// Tests of loading TermInfo: TERM and MSYSCON, errors of each kind, and the
// real entries shipped with the system.
#include "harness/term/terminfo/term_info.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "compiled_writer.hpp"
#include "fake_file_system.hpp"
#include "harness/term/terminfo/parm.hpp"
#include "test_env.hpp"

namespace harness::term::terminfo {
namespace {

using support::IoErrorKind;
using testing::CompiledEntry;
using testing::FakeFileSystem;
using testing::ScopedEnv;
using testing::TempDir;

// Each test gets a fresh temporary database with two entries and a clean environment, which the
// ScopedEnv and TempDir members undo or remove after the test.
class TermInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pointing TERMINFO_DIRS at the temporary database and clearing TERMINFO and MSYSCON keeps the
    // host's own settings from changing which entry a test loads.
    env_.set("TERMINFO_DIRS", db_.path());
    env_.unset("TERMINFO");
    env_.unset("MSYSCON");
    CompiledEntry entry;
    entry.names = "good|a good terminal";
    entry.set_number("colors", 16);
    // Entries sit under a subdirectory named by the first letter of their name, so "good" is
    // stored at "g/good".
    entry.write_to(db_ / "g/good");
    CompiledEntry broken;
    // This magic is what makes "broken" fail to parse. The expected message below shows 0x4241 in
    // octal: 0x4241 is 16961, which is 41101 in octal.
    broken.magic = 0x4241;
    broken.write_to(db_ / "b/broken");
  }
  ScopedEnv env_;
  TempDir db_;
};

TEST_F(TermInfoTest, LoadsTheEntryNamedByTerm) {
  env_.set("TERM", "good");
  auto info = TermInfo::from_env();
  ASSERT_TRUE(info.has_value()) << info.error().message();
  EXPECT_EQ(info->names, (std::vector<std::string>{"good", "a good terminal"}));
  EXPECT_EQ(info->number_cap("colors"), 16u);
  EXPECT_EQ(info->number_cap("cols"), std::nullopt);
  EXPECT_EQ(info->string_cap("setaf"), nullptr);
}

// The mintty fallback applies only after TERM was read. A TERM that is absent, or that holds the
// non-UTF-8 byte 0xff, is reported as TermNotSet even with MSYSCON set.
TEST_F(TermInfoTest, UnsetTermIsNotRescuedByMintty) {
  env_.unset("TERM");
  env_.set("MSYSCON", "mintty.exe");
  EXPECT_EQ(TermInfo::from_env().error().kind(), Error::Kind::TermNotSet);
  env_.set("TERM", "bad\xff");
  EXPECT_EQ(TermInfo::from_env().error().kind(), Error::Kind::TermNotSet);
}

// With MSYSCON set to "mintty.exe", a missing entry, a malformed entry and an empty name all give
// the built-in "cygwin" entry with 8 colours instead of an error.
TEST_F(TermInfoTest, MinttyReplacesAnyLoadError) {
  env_.set("MSYSCON", "mintty.exe");
  for (const char* term : {"missing", "broken", ""}) {
    env_.set("TERM", term);
    auto info = TermInfo::from_env();
    ASSERT_TRUE(info.has_value()) << term;
    EXPECT_EQ(info->names, std::vector<std::string>{"cygwin"});
    EXPECT_EQ(info->number_cap("colors"), 8u);
  }
  // Only that exact console name counts.
  env_.set("MSYSCON", "mintty");
  // TERM is still "" from the loop's last pass, so this load fails without the fallback.
  EXPECT_FALSE(TermInfo::from_env().has_value());
}

TEST_F(TermInfoTest, ReportsEachKindOfFailure) {
  // An empty TERM fails just as an unknown name does: as a NotFound I/O error with a fixed
  // message, not as TermNotSet.
  for (const char* term : {"missing", ""}) {
    env_.set("TERM", term);
    const Error error = TermInfo::from_env().error();
    ASSERT_EQ(error.kind(), Error::Kind::Io) << term;
    EXPECT_EQ(error.io_error().kind, IoErrorKind::NotFound);
    EXPECT_EQ(error.io_error().message, "terminfo file not found");
  }
  env_.set("TERM", "broken");
  const Error malformed = TermInfo::from_env().error();
  ASSERT_EQ(malformed.kind(), Error::Kind::Malformed);
  EXPECT_EQ(malformed.text(), "invalid magic number, found 41101");

  // from_path reports the operating system's error code, here ENOENT, rather than the lookup's
  // NotFound message.
  const Error missing = TermInfo::from_path(db_ / "n/nothing").error();
  ASSERT_EQ(missing.kind(), Error::Kind::Io);
  EXPECT_EQ(missing.io_error().code, ENOENT);

  // A directory opens, but reading it fails: that is a rejected file.
  const Error directory = TermInfo::from_path(db_.path()).error();
  ASSERT_EQ(directory.kind(), Error::Kind::Malformed);
  EXPECT_EQ(directory.text(), support::IoError::from_errno(EISDIR).display());
}

TEST_F(TermInfoTest, OpenErrorsKeepTheirKind) {
  // The lookup runs against the fake file system, so "/db" only needs to exist in it. Its injected
  // EACCES stays an Io error of kind PermissionDenied rather than becoming Malformed.
  env_.set("TERMINFO_DIRS", "/db");
  FakeFileSystem fs;
  fs.existing = {"/db", "/db/l/locked"};
  fs.open_errors["/db/l/locked"] = EACCES;
  const Error error = TermInfo::from_name("locked", fs).error();
  ASSERT_EQ(error.kind(), Error::Kind::Io);
  EXPECT_EQ(error.io_error().kind, IoErrorKind::PermissionDenied);
}

// Entries of the system's terminfo database, where they are installed.
std::optional<std::string> system_entry(const std::string& name) {
  // The directories are tried in this order and the first existing file wins; "xterm" is tried
  // first as "/etc/terminfo/x/xterm".
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    const std::string path = std::string(dir) + "/" + name[0] + "/" + name;
    if (std::filesystem::exists(path)) return path;
  }
  return std::nullopt;
}

// Instead of failing, it returns "(absent)" for a missing capability and "error: " plus the
// message for a failed expansion, so either case shows up as a string mismatch in the comparisons.
std::string expand_cap(const TermInfo& info, const char* name, std::vector<parm::Param> params = {}) {
  const std::string* cap = info.string_cap(name);
  if (cap == nullptr) return "(absent)";
  parm::Variables vars;
  auto out = parm::expand(*cap, params, vars);
  return out ? *out : "error: " + out.error();
}

// Entries not installed on this machine are skipped one by one. The test is skipped as a whole
// only when none of them, vt100 included, was found.
TEST(SystemTermInfo, RealEntriesExpandToTheirEscapes) {
  struct Case {
    const char* name;
    std::uint32_t colors;
    std::string fg_red;
    std::string fg_bright;  // colour 9
    std::string sgr0;
  };
  const std::vector<Case> cases = {
      {"xterm", 8, "\x1b[31m", "\x1b[39m", "\x1b(B\x1b[m"},
      {"xterm-256color", 256, "\x1b[31m", "\x1b[91m", "\x1b(B\x1b[m"},
      {"screen", 8, "\x1b[31m", "\x1b[39m", "\x1b[m\x0f"},
      {"linux", 8, "\x1b[31m", "\x1b[39m", "\x1b[m\x0f"},
      {"tmux-256color", 256, "\x1b[31m", "\x1b[91m", "\x1b[m\x0f"},
  };
  std::size_t found = 0;
  for (const Case& c : cases) {
    const auto path = system_entry(c.name);
    if (!path) continue;
    ++found;
    auto info = TermInfo::from_path(*path);
    ASSERT_TRUE(info.has_value()) << c.name << ": " << info.error().message();
    EXPECT_EQ(info->names.front(), c.name);
    EXPECT_EQ(info->number_cap("colors"), c.colors) << c.name;
    // Colour 1 is red and colour 9 is the first bright colour. 8-colour entries and 256-colour
    // entries expand 9 differently, as the table shows.
    EXPECT_EQ(expand_cap(*info, "setaf", {1}), c.fg_red) << c.name;
    EXPECT_EQ(expand_cap(*info, "setaf", {9}), c.fg_bright) << c.name;
    EXPECT_EQ(expand_cap(*info, "sgr0"), c.sgr0) << c.name;
    EXPECT_EQ(expand_cap(*info, "op"), "\x1b[39;49m") << c.name;
  }
  // vt100 has no colours, and its padding marks are plain text here.
  if (const auto path = system_entry("vt100")) {
    ++found;
    auto info = TermInfo::from_path(*path);
    ASSERT_TRUE(info.has_value()) << info.error().message();
    EXPECT_EQ(info->string_cap("setaf"), nullptr);
    EXPECT_EQ(expand_cap(*info, "sgr0"), "\x1b[m\x0f$<2>");
  }
  if (found == 0) GTEST_SKIP() << "no terminfo database installed";
}

TEST(SystemTermInfo, EveryInstalledEntryParses) {
  std::size_t parsed = 0;
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code ignored;
    // The error_code overload turns a missing directory into an empty loop instead of an
    // exception.
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir, ignored)) {
      // Only files exactly two levels below the root, like "dir/x/xterm", are checked; anything
      // else in the tree is skipped.
      if (!file.is_regular_file() || file.path().parent_path().parent_path() != dir) continue;
      auto info = TermInfo::from_path(file.path().string());
      ASSERT_TRUE(info.has_value()) << file.path() << ": " << info.error().message();
      EXPECT_FALSE(info->names.empty());
      ++parsed;
    }
  }
  if (parsed == 0) GTEST_SKIP() << "no terminfo database installed";
}

}  // namespace
}  // namespace harness::term::terminfo
