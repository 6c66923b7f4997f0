// Whole-file reads with a cap, safe whole-file writes and their failures.
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "temporary_directory.h"

namespace morva {
namespace {

// Checks whole-file reads and writes, file lengths and the program's directory against real files
// in a temporary directory. Calls that need an ordinary user or a file-size limit run in a forked
// child, which judges the result itself and passes it on as an exit status. Parent and child share
// the files on disk but not memory, so the parent then looks at the directory for what was left
// there.
std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Runs `body` in a child process, as an ordinary user when the tests run as root (root
// ignores permissions); returns the child's exit status.
int RunInChild(const std::function<bool()>& body, bool drop_root) {
  // User, signal handling and resource limits changed after the fork end with the child, so later
  // tests keep their own.
  pid_t pid = fork();
  if (pid == 0) {
    if (drop_root && geteuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      // The group has to change first, because setgid is refused once setuid has given up root.
      // Status 3 keeps a failed switch apart from the body's 0 and 1.
      if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
    }
    // _exit runs no destructors or exit handlers, so the child does not tear down the objects it
    // shares in name with the parent's test.
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is moved above 100, so signal 11 gives 111 and cannot pass for a verdict of
  // the body.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(ReadWholeFile, ReadsEveryByteUntranslated) {
  testing::TemporaryDirectory dir;
  // The length is given because a bare literal would end at its zero byte: 4 + 2 + 4 + 2 + 4 = 16.
  std::string content("line\r\nwith\x1a\x00zero", 16);
  dir.Write("a.ass", content);
  std::string error;
  auto bytes = ReadWholeFile(dir.File("a.ass"), 60000, &error);
  ASSERT_TRUE(bytes.has_value()) << error;
  EXPECT_EQ(*bytes, Bytes(content));
}

TEST(ReadWholeFile, RefusesFilesOverTheCapAndMissingFiles) {
  testing::TemporaryDirectory dir;
  dir.Write("big", std::string(101, 'x'));
  // The cap is inclusive: 100 bytes pass a cap of 100 and 101 do not.
  dir.Write("exact", std::string(100, 'x'));
  std::string error;
  EXPECT_FALSE(ReadWholeFile(dir.File("big"), 100, &error).has_value());
  EXPECT_NE(error.find("larger than 100"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir.File("exact"), 100, &error)->size(), 100u);
  EXPECT_FALSE(ReadWholeFile(dir.File("missing"), 100, &error).has_value());
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(ReadWholeFile(dir.path(), 100, &error).has_value());
}

TEST(WriteWholeFile, ReplacesTheContentAndKeepsThePermissions) {
  testing::TemporaryDirectory dir;
  dir.Write("a.ass", "old content that is longer");
  // 0640 is not the usual mode of a new file, so a replacement made with default permissions would
  // show.
  chmod(dir.File("a.ass").c_str(), 0640);
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir.File("a.ass"), Bytes("new\r\n"), &error)) << error;
  EXPECT_EQ(dir.Read("a.ass"), "new\r\n");
  struct stat info {};
  stat(dir.File("a.ass").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(FileLength(dir.File("a.ass")), 5);
  ASSERT_TRUE(WriteWholeFile(dir.File("fresh.ass"), Bytes(""), &error)) << error;
  EXPECT_EQ(FileLength(dir.File("fresh.ass")), 0);
}

TEST(WriteWholeFile, WritesThroughASymbolicLink) {
  testing::TemporaryDirectory dir;
  dir.Write("real.ass", "old");
  ASSERT_EQ(symlink("real.ass", dir.File("link.ass").c_str()), 0);
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir.File("link.ass"), Bytes("new"), &error)) << error;
  EXPECT_EQ(dir.Read("real.ass"), "new");
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report a regular file even if the
  // link survived.
  lstat(dir.File("link.ass").c_str(), &info);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(WriteWholeFile, ReadOnlyDirectoryReportsPermissionDenied) {
  testing::TemporaryDirectory dir;
  chmod(dir.path().c_str(), 0555);
  int status = RunInChild(
      [&] {
        // The message exists only in the child's memory, so it has to be compared here.
        std::string error;
        return !WriteWholeFile(dir.File("new.ass"), Bytes("x"), &error) &&
               error == "Permission denied";
      },
      true);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(FileLength(dir.File("new.ass")).has_value());
}

TEST(WriteWholeFile, ReadOnlyFileInAWritableDirectoryStaysAsItWas) {
  testing::TemporaryDirectory dir;
  dir.Write("a.ass", "the old text");
  chmod(dir.File("a.ass").c_str(), 0444);
  // The directory belongs to the writer, who could replace the file by renaming.
  if (geteuid() == 0) {
    // RunInChild switches to this same user. Without the change of owner the directory could
    // refuse the write first, and the file's own mode would go untested.
    passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(chown(dir.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown(dir.File("a.ass").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  int status = RunInChild(
      [&] {
        std::string error;
        return !WriteWholeFile(dir.File("a.ass"), Bytes("new"), &error) &&
               error == "Permission denied";
      },
      true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("a.ass"), "the old text");
  int entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  // The one entry is a.ass; a temporary file left behind would make two.
  EXPECT_EQ(entries, 1);
}

TEST(WriteWholeFile, FullDiskLeavesTheOldFileIntactAndNoTemporaryBehind) {
  testing::TemporaryDirectory dir;
  dir.Write("a.ass", "the old text");
  int status = RunInChild(
      [&] {
        // A file-size limit fails the write like a full disk does (EFBIG).
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        return !WriteWholeFile(dir.File("a.ass"), std::vector<uint8_t>(1000, 'y'), &error) &&
               !error.empty();
      },
      false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("a.ass"), "the old text");
  int entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(WriteWholeFile, AHardLinkedFileStaysOneFileWithItsLinks) {
  testing::TemporaryDirectory dir;
  dir.Write("a.ass", "the old text, longer than the new");
  ASSERT_EQ(link(dir.File("a.ass").c_str(), dir.File("b.ass").c_str()), 0);
  struct stat before {};
  stat(dir.File("a.ass").c_str(), &before);
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir.File("a.ass"), Bytes("new\n"), &error)) << error;
  EXPECT_EQ(dir.Read("a.ass"), "new\n");
  EXPECT_EQ(dir.Read("b.ass"), "new\n");
  struct stat after {};
  stat(dir.File("a.ass").c_str(), &after);
  // Renaming a new file over a.ass would give it another inode and leave the old text in b.ass.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
}

// Written in place (the file has a second link) under a file-size limit that the new
// text passes: the old file stays whole, not the new text's start before the old tail.
TEST(WriteWholeFile, AnInPlaceWriteThatCannotFinishLeavesTheOldFile) {
  testing::TemporaryDirectory dir;
  const std::string old_text(2000, 'o');
  dir.Write("a.ass", old_text);
  ASSERT_EQ(link(dir.File("a.ass").c_str(), dir.File("b.ass").c_str()), 0);
  int status = RunInChild(
      [&] {
        // The default action of SIGXFSZ ends the process; ignored, it lets the write return an
        // error instead.
        signal(SIGXFSZ, SIG_IGN);
        // 2500 lies between the old 2000 bytes and the new 3000, so a plain overwrite would get
        // past the whole old text before it failed.
        rlimit limit{2500, 2500};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        return !WriteWholeFile(dir.File("a.ass"), std::vector<uint8_t>(3000, 'n'), &error) &&
               !error.empty();
      },
      false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("a.ass"), old_text);
}

TEST(ExecutableDirectory, IsTheDirectoryOfTheTestProgram) {
  std::string directory = ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  // The name must match the test binary's; the path is joined without a separator because the
  // directory ends in a slash.
  EXPECT_TRUE(FileLength(directory + "platform_tests").has_value());
}

}  // namespace
}  // namespace morva
