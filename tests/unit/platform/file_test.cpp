// Files: round trips, truncation, permissions, bounded reads, and the error
// kinds of failing paths.
#include "harness/platform/file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace harness::platform {
namespace {

using support::IoErrorKind;

// Each test gets its own fresh directory, which TearDown deletes afterwards.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so after the call `pattern` holds the created
    // directory's path.
    char pattern[] = "/tmp/harness-file-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // The path is quoted for the shell, so a directory path with spaces is still removed as one
  // argument.
  void TearDown() override { (void)std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Failures come back as marker strings rather than assertions, so a mismatch shows which step
  // went wrong. The read limit is 1 MiB.
  static std::string read_all(const std::string& file_path) {
    auto file = File::open_read(file_path);
    if (!file) return "<open error>";
    auto text = file->read_to_end(1 << 20);
    return text ? *text : "<read error>";
  }

  std::string dir_;
};

// Without truncation, the shorter second write over the 23-byte first version would leave
// "short\ner first version\n".
TEST_F(FileTest, OpenOutputWritesAndReplacesContents) {
  const std::string log = path("log.txt");
  {
    auto file = File::open_output(log);
    ASSERT_TRUE(file.has_value()) << file.error().debug();
    ASSERT_TRUE(file->write_all("a longer first version\n"));
  }
  {
    auto file = File::open_output(log);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->write_all("short\n"));
  }
  EXPECT_EQ(read_all(log), "short\n");
}

TEST_F(FileTest, NewFilesGetMode0666LessTheUmask) {
  // With umask 027, the mode is 0666 & ~027 = 0640. The old mask is restored right after the open
  // so later file creation is unaffected.
  const mode_t previous = ::umask(027);
  auto file = File::open_output(path("masked"));
  ::umask(previous);
  ASSERT_TRUE(file.has_value());
  struct stat info {};
  ASSERT_EQ(::stat(path("masked").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Ten bytes read 4 at a time arrive as 4, 4 and 2, and a read returning 0 marks the end.
TEST_F(FileTest, ReadsInPiecesUntilTheEnd) {
  ASSERT_TRUE(File::open_output(path("data"))->write_all("0123456789"));
  auto file = File::open_read(path("data"));
  ASSERT_TRUE(file.has_value());
  char buf[4];
  std::string pieces;
  for (;;) {
    auto got = file->read(buf, sizeof buf);
    ASSERT_TRUE(got.has_value());
    if (*got == 0) break;
    pieces += std::string(buf, *got) + "|";
  }
  EXPECT_EQ(pieces, "0123|4567|89|");
}

// The limit is inclusive: exactly 100 bytes with limit 100 succeed, while limit 99 fails with
// InvalidData.
TEST_F(FileTest, ReadToEndRefusesFilesOverTheLimit) {
  ASSERT_TRUE(File::open_output(path("big"))->write_all(std::string(100, 'x')));
  auto exact = File::open_read(path("big"))->read_to_end(100);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), 100u);
  auto over = File::open_read(path("big"))->read_to_end(99);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().kind, IoErrorKind::InvalidData);
}

TEST_F(FileTest, OpenFailuresCarryTheirKinds) {
  struct Case {
    std::string path;
    bool create;
    IoErrorKind kind;
  };
  // A missing file and a missing parent directory both give NotFound. A path with an embedded NUL
  // gives InvalidInput for both open modes.
  const std::vector<Case> cases = {
      {path("missing"), false, IoErrorKind::NotFound},
      {path("no/such/dir/file"), true, IoErrorKind::NotFound},
      {path("bad") + std::string("\0name", 5), true, IoErrorKind::InvalidInput},
      {path("bad") + std::string("\0name", 5), false, IoErrorKind::InvalidInput},
  };
  for (const auto& c : cases) {
    auto file = c.create ? File::open_output(c.path) : File::open_read(c.path);
    ASSERT_FALSE(file.has_value()) << c.path;
    EXPECT_EQ(file.error().kind, c.kind) << c.path;
  }
}

// path_exists follows symlinks, so a dangling link counts as absent. A name with an embedded NUL
// is also reported as absent.
TEST_F(FileTest, PathExistsFollowsLinks) {
  ASSERT_TRUE(File::open_output(path("real")).has_value());
  ASSERT_EQ(::symlink(path("real").c_str(), path("good-link").c_str()), 0);
  ASSERT_EQ(::symlink(path("gone").c_str(), path("dangling-link").c_str()), 0);
  EXPECT_TRUE(path_exists(path("real")));
  EXPECT_TRUE(path_exists(dir_));
  EXPECT_TRUE(path_exists(path("good-link")));
  EXPECT_FALSE(path_exists(path("dangling-link")));
  EXPECT_FALSE(path_exists(path("gone")));
  EXPECT_FALSE(path_exists(path("real") + std::string("\0x", 2)));
}

TEST_F(FileTest, TheDescriptorIsClosedOnceByItsLastOwner) {
  auto opened = File::open_output(path("owned"));
  ASSERT_TRUE(opened.has_value());
  // The descriptor number is kept so fcntl(F_GETFD) can probe it later; that call returns -1 once
  // the descriptor is closed.
  const int fd = opened->fd();
  {
    File moved = std::move(*opened);
    // A moved-from File holds -1, so its own destructor has nothing left to close.
    EXPECT_EQ(opened->fd(), -1);
    EXPECT_EQ(moved.fd(), fd);
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
  }
  // The descriptor is closed when `moved` leaves its scope, not later when `opened` does.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
// What a report or log path may name: nothing ever waits for a FIFO's
// reader, and only what can take bytes is opened.
TEST_F(FileTest, OpenOutputNeverWaitsAndRefusesWhatCannotTakeBytes) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // With no reader on the FIFO, open_output is expected to fail at once with this message instead
  // of blocking.
  auto unread = File::open_output(fifo);
  ASSERT_FALSE(unread.has_value());
  EXPECT_EQ(unread.error().message, "it is a FIFO that no process reads");

  // O_NONBLOCK lets the test open the read end without waiting for a writer.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto read = File::open_output(fifo);
  ASSERT_TRUE(read.has_value());
  ASSERT_TRUE(read->write_all("through"));
  char got[16] = {};
  // 7 is the byte count of "through".
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  ::close(reader);

  // A character device such as /dev/null is accepted, while a directory is refused with EISDIR.
  EXPECT_TRUE(File::open_output("/dev/null").has_value());
  auto directory = File::open_output(dir_);
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().code, EISDIR);
}

TEST_F(FileTest, CreateNewNeverTakesAnExistingPath) {
  ASSERT_TRUE(File::create_new(path("new")).has_value());
  auto again = File::create_new(path("new"));
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().kind, IoErrorKind::AlreadyExists);
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // create_new refuses a FIFO already at the path, and the FIFO is left as it was.
  EXPECT_FALSE(File::create_new(fifo).has_value());
  EXPECT_EQ(path_kind(fifo), PathKind::Fifo);
}

// Only the very file that was created goes: not one that replaced it, not a
// device, not a link's target kind that is no regular file.
TEST_F(FileTest, RemoveFileIfSameRemovesOnlyThatFile) {
  const std::string marker = path("marker");
  auto created = File::create_new(marker);
  ASSERT_TRUE(created.has_value());
  // The identity is taken from the open descriptor of the file create_new made.
  const FileId id = *created->id();

  ASSERT_TRUE(File::open_output(path("other")).has_value());
  // The rename puts a different file at the same path, so the identity no longer matches and the
  // file must survive.
  ASSERT_TRUE(rename_file(path("other"), marker));
  remove_file_if_same(marker, id);
  EXPECT_TRUE(path_exists(marker)) << "a file put in its place is not ours";

  auto second = File::create_new(path("second"));
  ASSERT_TRUE(second.has_value());
  const FileId second_id = *second->id();
  remove_file_if_same(path("second"), second_id);
  EXPECT_FALSE(path_exists(path("second")));

  // /dev/null does not match the identity, so the path is left alone and is still a character
  // device.
  remove_file_if_same("/dev/null", second_id);
  EXPECT_EQ(path_kind("/dev/null"), PathKind::CharDevice);
}

TEST_F(FileTest, TemporaryFilesSitBesideTheirTarget) {
  std::string temp;
  auto file = File::create_temp_beside(path("report.xml"), temp);
  ASSERT_TRUE(file.has_value());
  // rfind(prefix, 0) == 0 tests for a prefix: the temporary name begins with a dot, then the
  // target's name and another dot, in the target's directory.
  EXPECT_EQ(temp.rfind(path(".report.xml."), 0), 0u) << temp;
  EXPECT_EQ(path_kind(temp), PathKind::Regular);
  auto missing = File::create_temp_beside(path("no/dir/report.xml"), temp);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
}

TEST_F(FileTest, AbsolutePathsSurviveAChangeOfDirectory) {
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  // The relative path is resolved while the working directory is dir_, and the original directory
  // is restored before the results are checked.
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  const std::string absolute = absolute_path("x/y.txt");
  ASSERT_EQ(::chdir(here), 0);
  EXPECT_EQ(absolute, dir_ + "/x/y.txt");
  EXPECT_EQ(absolute_path("/a/b"), "/a/b");
  // Absolute input comes back unchanged and empty input stays empty.
  EXPECT_EQ(absolute_path(""), "");
}

}  // namespace harness::platform
