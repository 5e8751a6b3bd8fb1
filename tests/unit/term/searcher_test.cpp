// Tests of the terminfo search path and the lookup of an entry's file.
#include "harness/term/terminfo/searcher.hpp"

#include <gtest/gtest.h>

#include "compiled_writer.hpp"
#include "fake_file_system.hpp"
#include "test_env.hpp"

namespace harness::term::terminfo::searcher {
namespace {

using testing::CompiledEntry;
using testing::FakeFileSystem;
using testing::ScopedEnv;
using testing::TempDir;
using Dirs = std::vector<std::string>;

class SearcherTest : public ::testing::Test {
 protected:
  // Clears both terminfo variables and fixes HOME, so each test starts from the default list
  // below.
  void SetUp() override {
    env_.unset("TERMINFO");
    env_.unset("TERMINFO_DIRS");
    env_.set("HOME", "/home/someone");
  }
  ScopedEnv env_;
};

TEST_F(SearcherTest, DefaultDirectoriesStartWithTheHomeDirectory) {
  EXPECT_EQ(search_dirs(), (Dirs{"/home/someone/.terminfo", "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                 "/boot/system/data/terminfo"}));
  // A trailing slash in HOME is not doubled when .terminfo is appended.
  env_.set("HOME", "/home/slash/");
  EXPECT_EQ(search_dirs().front(), "/home/slash/.terminfo");
}

TEST_F(SearcherTest, TerminfoComesFirstAndTerminfoDirsReplacesTheDefaults) {
  struct Case {
    std::optional<std::string> terminfo;
    std::optional<std::string> dirs;
    Dirs expected;
  };
  // An empty TERMINFO_DIRS stands for /usr/share/terminfo alone, and each empty element of the
  // list, at either end or between colons, is replaced by that same directory; TERMINFO, when set,
  // goes first.
  const std::vector<Case> cases = {
      {"/mine", std::nullopt,
       {"/mine", "/home/someone/.terminfo", "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
        "/boot/system/data/terminfo"}},
      {"/mine", "", {"/mine", "/usr/share/terminfo"}},
      {std::nullopt, "", {"/usr/share/terminfo"}},
      {std::nullopt, "a::b", {"a", "/usr/share/terminfo", "b"}},
      {std::nullopt, ":x:", {"/usr/share/terminfo", "x", "/usr/share/terminfo"}},
      // Not valid text: TERMINFO_DIRS counts as unset, TERMINFO is used as is.
      {"/t\xff", "/d\xff", {"/t\xff", "/home/someone/.terminfo", "/etc/terminfo", "/lib/terminfo",
                            "/usr/share/terminfo", "/boot/system/data/terminfo"}},
  };
  for (const Case& c : cases) {
    ScopedEnv scope;
    c.terminfo ? scope.set("TERMINFO", *c.terminfo) : scope.unset("TERMINFO");
    c.dirs ? scope.set("TERMINFO_DIRS", *c.dirs) : scope.unset("TERMINFO_DIRS");
    EXPECT_EQ(search_dirs(), c.expected) << c.dirs.value_or("(unset)");
  }
}

TEST_F(SearcherTest, ProbesEachExistingDirectoryByLetterThenByHex) {
  env_.set("TERMINFO_DIRS", "/one:/two:/three");
  FakeFileSystem fs;
  fs.existing = {"/two", "/three", "/three/78/xterm"};
  // A candidate under a missing directory is never looked at.
  fs.existing.insert("/one/x/xterm");
  EXPECT_EQ(get_dbpath_for_term("xterm", fs), "/three/78/xterm");
  // Within an existing directory the letter form x is queried before the hex form 78, the code of
  // 'x', and the search stops at the first hit.
  EXPECT_EQ(fs.queries, (Dirs{"/one", "/two", "/two/x/xterm", "/two/78/xterm", "/three", "/three/x/xterm",
                              "/three/78/xterm"}));

  // Once the letter form exists too, it wins within the same directory.
  fs.existing.insert("/three/x/xterm");
  EXPECT_EQ(get_dbpath_for_term("xterm", fs), "/three/x/xterm");
}

TEST_F(SearcherTest, NamesTheDirectoriesAfterTheFirstCharacter) {
  env_.set("TERMINFO_DIRS", "/db");
  FakeFileSystem fs;
  // The hex directory is the first character's code point in lower-case hex without padding: é is
  // e9, U+1F600 is 1f600, A is 41.
  fs.existing = {"/db", "/db/e9/\xc3\xa9t", "/db/1f600/\xf0\x9f\x98\x80", "/db/41/A"};
  EXPECT_EQ(get_dbpath_for_term("\xc3\xa9t", fs), "/db/e9/\xc3\xa9t");
  EXPECT_EQ(get_dbpath_for_term("\xf0\x9f\x98\x80", fs), "/db/1f600/\xf0\x9f\x98\x80");
  EXPECT_EQ(get_dbpath_for_term("A", fs), "/db/41/A");
  fs.queries.clear();
  // An empty name gives nothing without a single exists query.
  EXPECT_EQ(get_dbpath_for_term("", fs), std::nullopt);
  EXPECT_TRUE(fs.queries.empty());
}

TEST_F(SearcherTest, FindsRealFilesInOrder) {
  TempDir first;
  TempDir second;
  TempDir home;
  CompiledEntry entry;
  entry.write_to(first / "h/harness-term");
  entry.write_to(second / "h/harness-term");
  // 68 is the hex form for 'h'; this name exists only in the second directory.
  entry.write_to(second / "68/harness-hex");
  entry.write_to(home / ".terminfo/h/harness-home");

  env_.set("TERMINFO", first.path());
  env_.set("TERMINFO_DIRS", second.path());
  // TERMINFO is searched before TERMINFO_DIRS, so the copy under first wins.
  EXPECT_EQ(get_dbpath_for_term("harness-term"), first / "h/harness-term");
  EXPECT_EQ(get_dbpath_for_term("harness-hex"), second / "68/harness-hex");
  // HOME still points at /home/someone, not the temporary home, so this name is found nowhere yet.
  EXPECT_EQ(get_dbpath_for_term("harness-home"), std::nullopt);

  env_.unset("TERMINFO_DIRS");
  env_.set("HOME", home.path());
  // With TERMINFO_DIRS unset, the defaults, headed by HOME's .terminfo, follow TERMINFO again.
  EXPECT_EQ(get_dbpath_for_term("harness-home"), home / ".terminfo/h/harness-home");
  EXPECT_EQ(get_dbpath_for_term("harness-nowhere"), std::nullopt);
}

}  // namespace
}  // namespace harness::term::terminfo::searcher
