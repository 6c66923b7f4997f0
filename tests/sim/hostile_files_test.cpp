// hc11sim among files and signals it did not make: an --eeprom path that is a
// directory, a device or a FIFO is refused at once; the file is saved through a
// temporary of its own (never a planted one) and through a symlink; --control never
// replaces a file that is not a stale socket; a control client that stops reading
// never holds up the board; and the --link goes with every signal that can be caught.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "eeprom_file.h"
#include "support/hc11sim_runner.h"

namespace morva::sim {
namespace {

using morva::testing::Hc11SimOptions;
using morva::testing::Hc11SimPath;
using morva::testing::Hc11SimRunner;
using Clock = std::chrono::steady_clock;

// Checks how the simulator treats files, sockets and signals it does not control. The EEPROM file
// functions are mostly called in-process, while command-line refusals run the real program through
// RunToEnd, which captures its exit status and standard error. Tests that need a live simulator
// start one with Hc11SimRunner and then disturb it from outside. Every fixture test works in a
// fresh temporary directory that is removed afterwards; the signal tests at the end use the
// runner's own link instead.
class HostileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hc11sim_files_XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  // remove_all deletes symlinks themselves without following them, so planted links cannot lead it
  // out of the directory.
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string Path(const std::string& name) const { return directory_ + "/" + name; }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the bytes are flushed and the file closed by the end of the
    // statement.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs hc11sim with `arguments` to its end; returns its exit status and standard error.
  int RunToEnd(const std::vector<std::string>& arguments, std::string& error_text) {
    const std::string log = Path("stderr.log");
    pid_t child = fork();
    if (child == 0) {
      // Standard error goes to a file, not a pipe, so the child cannot block on a full pipe while
      // the parent only polls for its exit.
      int null = open("/dev/null", O_RDWR);
      int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      std::string program = Hc11SimPath();
      argv.push_back(program.data());
      // execv takes non-const pointers, so the arguments are copied; the copies must stay alive
      // until the call.
      std::vector<std::string> copies = arguments;
      for (std::string& argument : copies) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv fails. _exit skips the exit handlers and stream buffers inherited
      // from the test process, and 127 cannot be mistaken for the status 2 the tests expect.
      _exit(127);
    }
    int status = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so a simulator that hangs fails the
    // test instead of stalling the suite.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
      usleep(10000);
    }
    if (done == 0) {
      kill(child, SIGKILL);
      // After SIGKILL a blocking wait is fine, and it keeps the child from staying a zombie.
      waitpid(child, &status, 0);
      error_text = "still running after 10 s";
      return -1;
    }
    error_text = ReadFile(log);
    // Death by a signal gives -1, so a crash never passes for a refusal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string directory_;
};

TEST_F(HostileFilesTest, AnEepromPathThatIsNoFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder"));
  // A plain open of a FIFO for reading waits for a writer, and /dev/zero never reaches an end, so
  // reading either naively would hang.
  for (const std::string& path : {Path("folder"), Path("fifo"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    Eeprom eeprom(Part::kA8);
    // Starts as true so that the check below proves the function clears it on failure.
    bool found = true;
    std::string error;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(LoadEepromFile(path, eeprom, found, error));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(found);
  }
}

TEST_F(HostileFilesTest, TheRealSimulatorSaysWhyAndEndsOnADirectory) {
  std::filesystem::create_directory(Path("folder"));
  std::string error_text;
  EXPECT_EQ(RunToEnd({"--quiet", "--eeprom", Path("folder")}, error_text), 2) << error_text;
  EXPECT_NE(error_text.find("not a regular file"), std::string::npos) << error_text;
}

TEST_F(HostileFilesTest, SavingUsesATemporaryOfItsOwnAndWritesThroughALink) {
  Eeprom eeprom(Part::kA8);
  eeprom.cells()[0] = 0x42;
  // A link planted where a predictable temporary would go, and the EEPROM file behind a
  // link of the user's.
  WriteFile(Path("victim"), "precious");
  // Two likely temporary names for data.bin both point at the victim; a save that opened either
  // would overwrite it.
  std::filesystem::create_symlink(Path("victim"), Path("data.bin.tmp"));
  std::filesystem::create_symlink(Path("victim"), Path(".data.bin.tmp"));
  std::filesystem::create_directory(Path("store"));
  // The relative target is resolved from the link's own directory. It does not exist yet, so the
  // first save has to create the file behind a dangling link.
  std::filesystem::create_symlink("store/data.bin", Path("ee.bin"));
  std::string error;
  ASSERT_TRUE(SaveEepromFile(Path("ee.bin"), eeprom, error)) << error;
  ASSERT_TRUE(SaveEepromFile(Path("data.bin"), eeprom, error)) << error;
  EXPECT_EQ(ReadFile(Path("victim")), "precious");
  // Renaming a temporary over ee.bin itself would have replaced the link with a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("ee.bin")));
  const std::string saved = ReadFile(Path("store/data.bin"));
  // The cells come first, then one byte for CONFIG: 513 bytes for this part.
  ASSERT_EQ(saved.size(), eeprom.Size() + 1);
  EXPECT_EQ(static_cast<uint8_t>(saved[0]), 0x42);
  // Loaded back through the link; no temporary is left.
  Eeprom loaded(Part::kA8);
  bool found = false;
  ASSERT_TRUE(LoadEepromFile(Path("ee.bin"), loaded, found, error)) << error;
  EXPECT_TRUE(found);
  EXPECT_EQ(loaded.cells()[0], 0x42);
  for (const auto& entry : std::filesystem::directory_iterator(Path("store"))) {
    EXPECT_EQ(entry.path().filename(), "data.bin");
  }
}

TEST_F(HostileFilesTest, SavingKeepsTheFilesPermissions) {
  Eeprom eeprom(Part::kA8);
  std::string error;
  ASSERT_TRUE(SaveEepromFile(Path("ee.bin"), eeprom, error)) << error;
  ASSERT_EQ(chmod(Path("ee.bin").c_str(), 0600), 0);
  // The second save replaces a file whose mode was narrowed; a new file put in its place would
  // otherwise bring its own mode.
  ASSERT_TRUE(SaveEepromFile(Path("ee.bin"), eeprom, error)) << error;
  struct stat status {};
  ASSERT_EQ(stat(Path("ee.bin").c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(HostileFilesTest, ControlOverAFileIsRefusedAndTheFileKept) {
  WriteFile(Path("notes.txt"), "keep me");
  std::string error_text;
  EXPECT_EQ(RunToEnd({"--quiet", "--control", Path("notes.txt")}, error_text), 2) << error_text;
  EXPECT_NE(error_text.find("not a socket"), std::string::npos) << error_text;
  EXPECT_EQ(ReadFile(Path("notes.txt")), "keep me");
}

// Connects to the control socket at `path`; the descriptor or -1.
int Connect(const std::string& path) {
  // On success the caller owns the descriptor and must close it; on failure it is closed here.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure is zeroed and one byte is held back, so the path stays terminated even if it is
  // cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST_F(HostileFilesTest, AStaleControlSocketIsReplacedAndALiveOneIsNot) {
  // Left by a simulator that was killed: bound, then closed.
  const std::string path = Path("control");
  {
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing a bound Unix socket leaves its name in the file system, which is just what a killed
    // simulator leaves behind.
    close(stale);
  }
  Hc11SimOptions options;
  options.extra_arguments = {"--control", path};
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  const int client = Connect(path);
  EXPECT_GE(client, 0);
  if (client >= 0) close(client);
  std::string error_text;
  // A second simulator on the same path must give up, and the status check afterwards shows that
  // the first still answers.
  EXPECT_EQ(RunToEnd({"--quiet", "--control", path}, error_text), 2) << error_text;
  EXPECT_NE(error_text.find("listens"), std::string::npos) << error_text;
  EXPECT_TRUE(sim.Status().find("resets=") != std::string::npos) << sim.LastError();
}

TEST_F(HostileFilesTest, AControlClientThatNeverReadsDoesNotHoldUpTheBoard) {
  const std::string path = Path("control");
  Hc11SimOptions options;
  options.extra_arguments = {"--control", path};
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  const int client = Connect(path);
  ASSERT_GE(client, 0);
  // Each asks for the whole memory (about 270 KB of reply); none is read.
  fcntl(client, F_SETFL, O_NONBLOCK);
  const std::string ask = "mem 0 10000\n";
  // Forty requests at about 270 KB come to some 10 MB of replies, meant to outgrow the socket
  // buffers. The client is non-blocking, so a full request queue ends the loop instead of hanging
  // the test.
  for (int i = 0; i < 40; ++i) {
    if (write(client, ask.data(), ask.size()) < 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The board goes on and the console answers.
  const Clock::time_point start = Clock::now();
  EXPECT_NE(sim.Status().find("resets="), std::string::npos) << sim.LastError();
  EXPECT_TRUE(sim.WriteMemory(0x0010, {0x77}));
  EXPECT_EQ(sim.ReadMemory(0x0010, 1), std::vector<uint8_t>{0x77});
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  // Closed only after the checks, because the unread connection has to stay open while the board
  // is being tested.
  close(client);
}

struct LinkSignalCase {
  const char* name;
  int signal_number;
};

// GoogleTest finds this by argument-dependent lookup and prints the signal's name in place of the
// structure's raw bytes.
void PrintTo(const LinkSignalCase& signal_case, std::ostream* out) {
  *out << signal_case.name;
}

class LinkRemovedOnSignalTest : public ::testing::TestWithParam<LinkSignalCase> {};

TEST_P(LinkRemovedOnSignalTest, TheLinkGoesWithTheSimulator) {
  Hc11SimRunner sim;
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  const std::string link = sim.LinkPath();
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  ASSERT_EQ(kill(sim.pid(), GetParam().signal_number), 0);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  std::error_code ignored;
  // symlink_status examines the link itself, so one whose target has already gone still counts as
  // present. The loop polls because the signal is handled asynchronously.
  while (std::filesystem::is_symlink(std::filesystem::symlink_status(link, ignored)) &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(link, ignored)));
}

// SIGKILL is absent because no process can catch it. The names become test name suffixes, so they
// have to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Signals, LinkRemovedOnSignalTest,
                         ::testing::Values(LinkSignalCase{"Hangup", SIGHUP},
                                           LinkSignalCase{"Quit", SIGQUIT},
                                           LinkSignalCase{"User1", SIGUSR1},
                                           LinkSignalCase{"Alarm", SIGALRM},
                                           LinkSignalCase{"SegmentationFault", SIGSEGV},
                                           LinkSignalCase{"Abort", SIGABRT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morva::sim
