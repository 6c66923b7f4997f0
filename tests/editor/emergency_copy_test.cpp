// Where the emergency copy of a modified text goes: a new file beside the document,
// never over an earlier copy or through a planted link, with the document's
// permissions; the state directory, then the temporary directory, when the document's
// directory takes no file.
#include "editor/emergency_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "editor_fixture.h"

namespace morva::testing {
namespace {

// Checks where the emergency copy of a modified text lands, which bytes and mode it gets, and what
// the notice says afterwards. Most tests go through WriteCopyOf: PrepareEmergencyCopy takes the
// document's name and the editor state into an EmergencyCopy, the fixture then points the fallback
// directories into a scratch tree, and WriteEmergencyCopyFromSignal does the writing. The order
// matters, because the writer is handed neither frame nor state, just the prepared struct. Results
// are read back from disk.
constexpr char kTyped[] = "typed\r\n";

class EmergencyCopyTest : public EditorTest {
 protected:
  EmergencyCopyTest() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a string
    // literal.
    char pattern[] = "/tmp/morva_emergency_XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directory(root_ + "/work");
    SetText(kTyped);
    state.modified = 1;
    copy_->state_directory[0] = '\0';
    // Marks the directories as already looked up, so that the preparation keeps the cleared state
    // directory instead of taking one from the environment.
    copy_->directories_known = true;
  }
  ~EmergencyCopyTest() override {
    // A test may leave the directory at 0500, and files inside it could not be deleted without
    // write permission.
    std::filesystem::permissions(root_ + "/work", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(root_);
  }

  std::string Work(const std::string& name) const { return root_ + "/work/" + name; }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Uses lstat, so a link reports its own mode and not its target's. A missing path gives 0, which
  // no test here expects.
  static unsigned Mode(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
  }

  // Prepares the copy of the document `name` with the state and temporary directories
  // under the scratch root, writes it and returns where it went ("" when nowhere).
  std::string WriteCopyOf(const std::string& name) {
    frame.current_file_name = name;
    PrepareEmergencyCopy(frame, state, *copy_);
    std::string state_directory = root_ + "/state/morva";
    std::string temporary = root_ + "/tmp";
    // The temporary directory is made here, but the state directory is not: its path is filled in
    // after the preparation, so the writer itself has to create it.
    std::filesystem::create_directories(temporary);
    if (use_state_directory_) {
      std::snprintf(copy_->state_directory, sizeof copy_->state_directory, "%s",
                    state_directory.c_str());
    }
    std::snprintf(copy_->temporary_directory, sizeof copy_->temporary_directory, "%s",
                  temporary.c_str());
    result_ = WriteEmergencyCopyFromSignal(*copy_);
    return copy_->written_path;
  }

  std::string root_;
  bool use_state_directory_{true};
  std::unique_ptr<EmergencyCopy> copy_ = std::make_unique<EmergencyCopy>();
  // Starts at a value that is neither success (0) nor failure (-1), so a write that never ran
  // cannot pass for either.
  int result_{-2};
};

TEST_F(EmergencyCopyTest, GoesBesideTheDocumentWithItsPermissions) {
  WriteFile(Work("A.ASS"), "old\r\n");
  ASSERT_EQ(chmod(Work("A.ASS").c_str(), 0600), 0);
  EXPECT_EQ(WriteCopyOf(Work("A.ASS")), Work("A.ASS.save"));
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(ReadFile(Work("A.ASS.save")), kTyped);
  EXPECT_EQ(Mode(Work("A.ASS.save")), 0600u);
  EXPECT_EQ(ReadFile(Work("A.ASS")), "old\r\n");

  // A second preparation picks up the changed mode. The first copy still holds the plain name, so
  // this one gets number 1.
  ASSERT_EQ(chmod(Work("A.ASS").c_str(), 0640), 0);
  EXPECT_EQ(WriteCopyOf(Work("A.ASS")), Work("A.ASS.save.1"));
  EXPECT_EQ(Mode(Work("A.ASS.save.1")), 0640u);
}

TEST_F(EmergencyCopyTest, TheLineEndAddedToAnUnendedLastLineIsNotWritten) {
  SetText("typed\r\nlast\n");
  // With this flag set the final "\n" is the editor's own addition, so the copy must end at
  // "last".
  state.added_line_end = true;
  state.modified = 1;
  EXPECT_EQ(WriteCopyOf(Work("A.ASS")), Work("A.ASS.save"));
  EXPECT_EQ(ReadFile(Work("A.ASS.save")), "typed\r\nlast");
}

TEST_F(EmergencyCopyTest, AnEarlierCopyIsKeptAndTheNextNumberTaken) {
  WriteFile(Work("A.ASS.save"), "earlier");
  WriteFile(Work("A.ASS.save.1"), "earlier 1");
  EXPECT_EQ(WriteCopyOf(Work("A.ASS")), Work("A.ASS.save.2"));
  EXPECT_EQ(ReadFile(Work("A.ASS.save")), "earlier");
  EXPECT_EQ(ReadFile(Work("A.ASS.save.1")), "earlier 1");
  EXPECT_EQ(ReadFile(Work("A.ASS.save.2")), kTyped);
  // A document never saved: the copy is the user's alone.
  EXPECT_EQ(Mode(Work("A.ASS.save.2")), 0600u);
}

TEST_F(EmergencyCopyTest, APlantedLinkIsNotFollowed) {
  WriteFile(root_ + "/victim", "precious");
  std::filesystem::create_symlink(root_ + "/victim", Work("A.ASS.save"));
  // A dangling link: a test for existence that follows links would call this name free, and
  // opening it for creation could make the target.
  std::filesystem::create_symlink(root_ + "/nowhere", Work("A.ASS.save.1"));
  EXPECT_EQ(WriteCopyOf(Work("A.ASS")), Work("A.ASS.save.2"));
  EXPECT_EQ(ReadFile(root_ + "/victim"), "precious");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/nowhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(Work("A.ASS.save")));
  EXPECT_EQ(ReadFile(Work("A.ASS.save.2")), kTyped);
}

TEST_F(EmergencyCopyTest, AVanishedDirectorySendsItToTheStateDirectory) {
  const std::string document = root_ + "/gone/A.ASS";
  EXPECT_EQ(WriteCopyOf(document), root_ + "/state/morva/A.ASS.save");
  EXPECT_EQ(ReadFile(root_ + "/state/morva/A.ASS.save"), kTyped);
  // Both state and morva were missing; the created directory is open to its owner alone.
  EXPECT_EQ(Mode(root_ + "/state/morva"), 0700u);
  EXPECT_NE(EmergencyCopyNotice(*copy_, result_).find(root_ + "/state/morva/A.ASS.save"),
            std::string::npos);
}

TEST_F(EmergencyCopyTest, AReadOnlyDirectorySendsItToTheStateDirectory) {
  // Permission bits do not stop root, so the fallback would not be reached.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  ASSERT_EQ(chmod((root_ + "/work").c_str(), 0500), 0);
  EXPECT_EQ(WriteCopyOf(Work("A.ASS")), root_ + "/state/morva/A.ASS.save");
}

TEST_F(EmergencyCopyTest, ANameTooLongForItsDirectoryIsCutElsewhere) {
  // 252 characters make a valid name, but ".save" brings it to 257, above the usual limit of 255.
  // Elsewhere the name is cut to 200, giving 205.
  const std::string long_name(252, 'L');
  const std::string written = WriteCopyOf(Work(long_name));
  EXPECT_EQ(written, root_ + "/state/morva/" + std::string(200, 'L') + ".save");
  EXPECT_EQ(ReadFile(written), kTyped);
}

TEST_F(EmergencyCopyTest, WithoutAStateDirectoryItGoesToTheTemporaryDirectory) {
  use_state_directory_ = false;
  const std::string written = WriteCopyOf(root_ + "/gone/A.ASS");
  EXPECT_EQ(written, root_ + "/tmp/A.ASS.save");
  EXPECT_EQ(ReadFile(written), kTyped);
}

TEST_F(EmergencyCopyTest, ACopyOutsideTheDocumentsDirectoryIsTheUsersAlone) {
  use_state_directory_ = false;
  // A document everyone may read (0444), in a directory that takes no file, root's
  // files neither.
  const std::string document = "/proc/self/cmdline";
  ASSERT_EQ(Mode(document), 0444u);
  const std::string written = WriteCopyOf(document);
  EXPECT_EQ(written, root_ + "/tmp/cmdline.save");
  // Only the owner's bits survive outside the document's directory: 0444 becomes 0400.
  EXPECT_EQ(Mode(written), 0400u);
}

TEST_F(EmergencyCopyTest, NowhereToWriteIsReportedAndAnUnmodifiedTextWritesNothing) {
  use_state_directory_ = false;
  frame.current_file_name = root_ + "/gone/A.ASS";
  PrepareEmergencyCopy(frame, state, *copy_);
  // WriteCopyOf would create its temporary directory, so this test prepares by hand and names one
  // that does not exist.
  std::snprintf(copy_->temporary_directory, sizeof copy_->temporary_directory, "%s/none",
                root_.c_str());
  EXPECT_EQ(WriteEmergencyCopyFromSignal(*copy_), -1);
  EXPECT_STREQ(copy_->written_path, "");
  EXPECT_EQ(EmergencyCopyNotice(*copy_, -1), copy_->failed_notice);

  // Having nothing to save is a success: the result is 0, with no path and no notice.
  state.modified = 0;
  EXPECT_EQ(WriteCopyOf(Work("B.ASS")), "");
  EXPECT_EQ(result_, 0);
  EXPECT_FALSE(std::filesystem::exists(Work("B.ASS.save")));
  EXPECT_EQ(EmergencyCopyNotice(*copy_, 0), "");
}

TEST_F(EmergencyCopyTest, TheStateDirectoryComesFromTheEnvironment) {
  auto fresh = std::make_unique<EmergencyCopy>();
  frame.current_file_name = Work("A.ASS");
  const char* saved_state = getenv("XDG_STATE_HOME");
  // Copied at once, because setenv may invalidate the string that getenv returned. The pointer is
  // later compared with null and no longer read.
  const std::string saved = saved_state != nullptr ? saved_state : "";
  setenv("XDG_STATE_HOME", (root_ + "/xdg").c_str(), 1);
  PrepareEmergencyCopy(frame, state, *fresh);
  EXPECT_STREQ(fresh->state_directory, (root_ + "/xdg/morva").c_str());
  // A relative value does not count: ~/.local/state is the default.
  auto relative = std::make_unique<EmergencyCopy>();
  setenv("XDG_STATE_HOME", "relative", 1);
  PrepareEmergencyCopy(frame, state, *relative);
  // The environment belongs to the whole process, so it is put back before the remaining checks.
  if (saved_state != nullptr) {
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    EXPECT_STREQ(relative->state_directory, (std::string(home) + "/.local/state/morva").c_str());
  }
  EXPECT_STREQ(fresh->temporary_directory, "/tmp");
}

}  // namespace
}  // namespace morva::testing
