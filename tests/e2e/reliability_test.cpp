// The real program when things go wrong around it: ended by SIGHUP, SIGTERM or a crash
// with a modified text, saving over a read-only file, onto a full disk, and into a
// directory that was removed while it ran. The terminal comes back as it was, the text
// survives in the editor or in "<name>.save", and the old file stays intact.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "e2e_fixture.h"

namespace morva::testing {
namespace {

constexpr char kTyped[] = "ZQZQ";
constexpr char kAltF[] =
    "\x1b"
    "f";
constexpr uid_t kNobody = 65534;

// The text as the editor writes it back after kTyped went in at its start: byte for
// byte, as F2 writes it.
std::string Saved(const std::string& original) {
  return kTyped + original;
}

class ReliabilityTest : public EndToEndTest {
 protected:
  // Runs morva on COUNTER.ASS under a shell that records the terminal's modes before and
  // after it and its exit status; `prefix` goes before the program (a limit, a user).
  void StartWrapped(const std::string& prefix, const std::string& working_directory = "") {
    SessionOptions options;
    options.argv = {"/bin/sh", "-c",
                    "ulimit -c 0; stty -g > \"$1/before.txt\"; " + prefix +
                        " \"$0\" COUNTER.ASS; status=$?; stty -g > \"$1/after.txt\"; "
                        "echo $status > \"$1/status.txt\"; exit $status",
                    BuildPath("src/morva"), directory.string()};
    options.directory = working_directory.empty() ? directory.string() : working_directory;
    options.environment = {{"MORVA_COM2", "/nonexistent"}, {"MORVA_COM1", "/nonexistent"}};
    session = std::make_unique<TerminalSession>(options);
  }

  // The process id of the shell's child once it is morva (the shell runs stty first),
  // or -1 when none shows in time.
  pid_t MorvaPid() {
    const std::string shell = std::to_string(session->pid());
    pid_t pid = -1;
    session->WaitFor(
        [&] {
          std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
          pid_t child = -1;
          while (children >> child) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            if (comm >> name && name == "morva") {
              pid = child;
              return true;
            }
          }
          return false;
        },
        kScreenDeadlineMs);
    return pid;
  }

  // Passes the reset prompt and types kTyped at the start of the source; true once the
  // editor shows it.
  bool TypeIntoTheSource() {
    if (!PassTheResetPrompt()) return false;
    session->Send(kTyped);
    return session->WaitForText(kTyped, kScreenDeadlineMs);
  }

  // True when the save's box reports the failure.
  bool SaveErrorShows() { return session->WaitForText("SAVE ERROR", kScreenDeadlineMs); }

  std::string ReadPath(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

struct SignalCase {
  const char* name;
  int signal_number;
};

// Names the case in test listings (instead of the struct's bytes).
void PrintTo(const SignalCase& signal_case, std::ostream* out) {
  *out << signal_case.name;
}

class EndedBySignalTest : public ReliabilityTest,
                          public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndedBySignalTest, RestoresTheTerminalAndKeepsTheModifiedTextInDotSave) {
  const std::string original = ReadFile("COUNTER.ASS");
  StartWrapped("");
  const pid_t morva = MorvaPid();
  ASSERT_GT(morva, 0);
  ASSERT_TRUE(TypeIntoTheSource()) << session->ScreenText();
  ASSERT_EQ(kill(morva, GetParam().signal_number), 0);
  session->WaitExit(30000);

  EXPECT_FALSE(ReadFile("before.txt").empty());
  EXPECT_EQ(ReadFile("before.txt"), ReadFile("after.txt"));
  EXPECT_NE(ReadFile("status.txt"), "0\n");
  EXPECT_EQ(ReadFile("COUNTER.ASS"), original);
  EXPECT_EQ(ReadFile("COUNTER.ASS.save"), Saved(original));
  // Said on the restored terminal, unless it hung up.
  if (GetParam().signal_number != SIGHUP) {
    EXPECT_NE(session->ScreenText().find(" COUNTER.ASS.save"), std::string::npos)
        << session->ScreenText();
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignalTest,
                         ::testing::Values(SignalCase{"Hangup", SIGHUP},
                                           SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"Quit", SIGQUIT},
                                           SignalCase{"SegmentationFault", SIGSEGV}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReliabilityTest, APlantedLinkAtDotSaveIsNotFollowed) {
  const std::string original = ReadFile("COUNTER.ASS");
  WriteFile("victim", "precious");
  std::filesystem::create_symlink(directory / "victim", directory / "COUNTER.ASS.save");
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(TypeIntoTheSource()) << session->ScreenText();
  ASSERT_EQ(kill(session->pid(), SIGTERM), 0);
  session->WaitExit(30000);
  EXPECT_EQ(ReadFile("victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(directory / "COUNTER.ASS.save"));
  EXPECT_EQ(ReadFile("COUNTER.ASS.save.1"), Saved(original));
  EXPECT_NE(session->ScreenText().find("COUNTER.ASS.save.1"), std::string::npos)
      << session->ScreenText();
}

TEST_F(ReliabilityTest, ATerminalThatHangsUpLeavesTheModifiedTextInDotSave) {
  const std::string original = ReadFile("COUNTER.ASS");
  StartMorva({"COUNTER.ASS"});
  ASSERT_TRUE(TypeIntoTheSource()) << session->ScreenText();
  // The terminal's far end goes away (its window closed): /dev/null takes the master's
  // place, so the session never uses a closed descriptor.
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(null, 0);
  ASSERT_GE(dup2(null, session->master_fd()), 0);
  close(null);
  EXPECT_NE(session->WaitExit(30000), -1);
  EXPECT_EQ(ReadFile("COUNTER.ASS"), original);
  EXPECT_EQ(ReadFile("COUNTER.ASS.save"), Saved(original));
}

TEST_F(ReliabilityTest, SavingOverAReadOnlyFileReportsItAndKeepsBoth) {
  // Root may write anything; the program runs as nobody, whose file is read-only.
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop root";
    ASSERT_EQ(chown(directory.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
    }
  }
  ASSERT_EQ(chmod((directory / "COUNTER.ASS").c_str(), 0444), 0);
  const std::string original = ReadFile("COUNTER.ASS");
  StartWrapped(geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
  ASSERT_TRUE(TypeIntoTheSource()) << session->ScreenText();
  session->Send(keys::kF2);
  EXPECT_TRUE(SaveErrorShows()) << session->ScreenText();
  EXPECT_EQ(session->ScreenText().find("FILE SAVED"), std::string::npos);
  EXPECT_EQ(ReadFile("COUNTER.ASS"), original);
  struct stat status {};
  ASSERT_EQ(stat((directory / "COUNTER.ASS").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444u);
  // The text is still in the editor: a hang-up now keeps it.
  session->Send(keys::kEsc);
  EXPECT_TRUE(session->WaitForText(kTyped, kScreenDeadlineMs)) << session->ScreenText();
  ASSERT_EQ(kill(MorvaPid(), SIGTERM), 0);
  session->WaitExit(30000);
  EXPECT_EQ(ReadFile("COUNTER.ASS.save"), Saved(original));
}

TEST_F(ReliabilityTest, SavingOntoAFullDiskReportsItAndKeepsTheOldFile) {
  const std::string original = ReadFile("COUNTER.ASS");
  // No file may grow past half the source: the new text cannot be written whole.
  StartWrapped("prlimit --fsize=" + std::to_string(original.size() / 2));
  ASSERT_TRUE(TypeIntoTheSource()) << session->ScreenText();
  session->Send(keys::kF2);
  EXPECT_TRUE(SaveErrorShows()) << session->ScreenText();
  EXPECT_TRUE(session->Running());
  EXPECT_EQ(ReadFile("COUNTER.ASS"), original);
  // No half-written temporary is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    EXPECT_EQ(entry.path().filename().string().find(".morva-save"), std::string::npos)
        << entry.path();
  }
  session->Send(keys::kEsc);
  EXPECT_TRUE(session->WaitForText(kTyped, kScreenDeadlineMs)) << session->ScreenText();
}

TEST_F(ReliabilityTest, AVanishedDirectoryFailsTheSaveAndSaveWithNameStillWorks) {
  const std::filesystem::path work = directory / "work";
  std::filesystem::create_directory(work);
  std::filesystem::copy_file(directory / "COUNTER.ASS", work / "COUNTER.ASS");
  const std::string original = ReadFile("COUNTER.ASS");
  StartWrapped("", work.string());
  ASSERT_TRUE(TypeIntoTheSource()) << session->ScreenText();
  std::filesystem::remove_all(work);

  session->Send(keys::kF2);
  EXPECT_TRUE(SaveErrorShows()) << session->ScreenText();
  session->Send(keys::kEsc);
  ASSERT_TRUE(session->WaitForText(kTyped, kScreenDeadlineMs)) << session->ScreenText();

  // A name under /tmp, typed over the current name the field starts with.
  std::mt19937 random(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
  std::string elsewhere = "/tmp/R";
  for (int i = 0; i < 6; ++i) elsewhere.push_back(static_cast<char>('A' + random() % 26));
  std::filesystem::remove(elsewhere);
  // Esc and Alt-F sent together would read as one key: a pause between them.
  session->Pump(300);
  session->Send(kAltF);
  ASSERT_TRUE(session->WaitForText("Save with Name", kScreenDeadlineMs)) << session->ScreenText();
  session->Send("u");
  session->Pump(300);
  for (size_t i = 0; i < std::string("COUNTER.ASS").size(); ++i) session->Send(keys::kBackspace);
  session->Send(elsewhere);
  session->Send(keys::kEnter);
  const bool saved = session->WaitFor(
      [&] {
        return std::filesystem::exists(elsewhere) && ReadPath(elsewhere).size() >= original.size();
      },
      kScreenDeadlineMs);
  const std::string copy = ReadPath(elsewhere);
  std::filesystem::remove(elsewhere);
  ASSERT_TRUE(saved) << session->ScreenText();
  EXPECT_EQ(copy, Saved(original));
}

}  // namespace
}  // namespace morva::testing
