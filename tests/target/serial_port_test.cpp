// The serial driver's operations on a scripted line: time-outs counted in tick
// boundaries, flushing, the ring's lapping, install and remove, line parameters and the
// modem lines; and the termios device on lines that are missing or vanish.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>

#include "frame/frame.h"
#include "platform/fake_console.h"
#include "support/fake_serial_line.h"
#include "target/target.h"

namespace morva {
namespace {

using testing::FakeSerialLine;

// Drives the serial driver against a scripted line on a fake clock, then against the termios
// device on real pseudo-terminals. The fixture puts the fake in as port 1 and installs it before
// each test body, so the tests built on it start with an open line. Bytes given to Arrive travel
// through the driver to ReceiveByte, which returns 0 with a byte or 1 on a time-out. Time is
// counted in clock ticks, and waiting moves the fake clock, so time-outs can be checked exactly.
// The later device tests build their own clock, frame and link because they need a different line
// behind port 1.
class SerialPort : public ::testing::Test {
 protected:
  SerialPort() {
    auto line = std::make_unique<FakeSerialLine>(clock_);
    // The raw pointer must be taken before the move, which leaves the local pointer null; the link
    // owns the line from then on.
    line_ = line.get();
    link_.lines[1] = std::move(line);
    InstallSerialPort(frame_, link_, 1);
    // Starting off a boundary makes the first tick of a wait shorter than a whole one, which is
    // what the time-out tests count on.
    clock_.AdvanceMilliseconds(20);  // somewhere inside a tick
  }
  int Receive(uint8_t& byte, int ticks, int port = 1) {
    return ReceiveByte(frame_, link_, port, byte, ticks);
  }

  // The order of these members matters: the console is built from the clock, and the frame from
  // both.
  FakeClock clock_;
  FakeConsole console_{clock_};
  Frame frame_{console_, clock_};
  TargetLink link_;
  // Not owned: it points at the line held in link_.lines[1] and dangles if that entry is replaced.
  FakeSerialLine* line_;
};

TEST_F(SerialPort, ZeroTimeOutOnlyLooksWhetherAByteIsThere) {
  uint8_t byte = 0;
  int64_t start = clock_.NowMilliseconds();
  EXPECT_EQ(Receive(byte, 0), 1);
  EXPECT_EQ(clock_.NowMilliseconds(), start);
  line_->Arrive({0x5A});
  EXPECT_EQ(Receive(byte, 0), 0);
  EXPECT_EQ(byte, 0x5A);
}

// A wait of n ticks ends when the tick counter has risen by n, not after n full tick lengths. With
// 1 tick, a wait begun inside a tick ends at the very next boundary.
TEST_F(SerialPort, TimeOutEndsAtTheNthTickBoundary) {
  for (int ticks : {1, 2, 5, 20}) {
    uint8_t byte = 0;
    uint32_t start_tick = clock_.Ticks();
    EXPECT_EQ(Receive(byte, ticks), 1) << ticks;
    EXPECT_EQ(clock_.Ticks(), start_tick + static_cast<uint32_t>(ticks)) << ticks;
    // The wait has just ended on a boundary, so this moves the clock back inside a tick before the
    // next round.
    clock_.AdvanceMilliseconds(30);
  }
}

TEST_F(SerialPort, AByteArrivingBeforeTheTimeOutIsTaken) {
  line_->Arrive({0x42}, 70);
  uint8_t byte = 0;
  EXPECT_EQ(Receive(byte, 3), 0);
  EXPECT_EQ(byte, 0x42);
  // The limit is 20 + 165 = 185 ms: the fixture's starting offset plus three ticks of about 55 ms.
  EXPECT_LT(clock_.NowMilliseconds(), 20 + 3 * 55);
}

// A waiting key must neither cut the wait short nor stop the clock from advancing, and the receive
// must leave the key unread for whoever wants it.
TEST_F(SerialPort, AKeyWaitingDoesNotTurnTheWaitIntoASpin) {
  console_.AddKey('a');
  uint8_t byte = 0;
  uint32_t start_tick = clock_.Ticks();
  EXPECT_EQ(Receive(byte, 2), 1);
  EXPECT_EQ(clock_.Ticks(), start_tick + 2);
  EXPECT_TRUE(console_.KeyWaiting());
}

TEST_F(SerialPort, FlushDropsWhatCameBefore) {
  line_->Arrive({1, 2, 3});
  // Polling before the flush lets the driver pick up the three bytes first, so the flush has to
  // drop bytes already received.
  PollSerial(link_, 1);
  FlushPort(link_, 1);
  line_->Arrive({4});
  uint8_t byte = 0;
  EXPECT_EQ(Receive(byte, 0), 0);
  EXPECT_EQ(byte, 4);
  EXPECT_EQ(Receive(byte, 0), 1);
}

// After exactly 1000 unread bytes the writer is back at the reader's place, and a full ring looks
// like an empty one. With 1001 bytes the writer is one place past it, so a single byte can be read
// and the next receive finds nothing.
TEST_F(SerialPort, ThousandUnreadBytesLapTheReader) {
  line_->Arrive(std::vector<uint8_t>(1000, 7));
  uint8_t byte = 0;
  EXPECT_EQ(Receive(byte, 0), 1);
  line_->Arrive(std::vector<uint8_t>(1001, 9));
  EXPECT_EQ(Receive(byte, 0), 0);
  EXPECT_EQ(Receive(byte, 0), 1);
}

// Despite the time-out of 5 ticks these receives return at once, as the unchanged clock shows. A
// byte sent to port 3 must not leak onto port 1's line.
TEST_F(SerialPort, PortsWithoutARingNeverReceive) {
  uint8_t byte = 0;
  int64_t start = clock_.NowMilliseconds();
  EXPECT_EQ(Receive(byte, 5, 2), 1);
  EXPECT_EQ(Receive(byte, 5, 3), 1);
  EXPECT_EQ(clock_.NowMilliseconds(), start);
  SendByte(link_, 3, 0x55);  // goes nowhere, harms nothing
  EXPECT_TRUE(line_->sent.empty());
}

// The fixture has already installed the port, so the call here is the second one and the count of
// opens stays at 1. Only a real change of state reaches the line.
TEST_F(SerialPort, InstallingTwiceOrRemovingTwiceChangesNothing) {
  InstallSerialPort(frame_, link_, 1);
  EXPECT_EQ(line_->opens, 1);
  RemoveSerialPort(link_, 1);
  RemoveSerialPort(link_, 1);
  EXPECT_EQ(line_->closes, 1);
  InstallSerialPort(frame_, link_, 1);
  EXPECT_EQ(line_->opens, 2);
  // The fatal exit releases the port through the frame.
  ASSERT_TRUE(frame_.release_serial_port);
  frame_.release_serial_port();
  EXPECT_FALSE(line_->open);
}

TEST_F(SerialPort, LineParametersAboveTheHighestRateAreIgnored) {
  for (uint32_t baud : {9600u, 1200u, 110u}) {
    SetLineParameters(link_, 1, baud, 8, Parity::kNone, 1);
    EXPECT_EQ(line_->baud, baud);
  }
  // Counted after the three accepted rates, so that any further change can only come from the
  // refused one; 110 is the last rate of the loop and must survive.
  int changes = line_->parameter_changes;
  SetLineParameters(link_, 1, 230400, 8, Parity::kNone, 1);
  EXPECT_EQ(line_->parameter_changes, changes);
  EXPECT_EQ(line_->baud, 110u);
}

// An empty block returns 1, yet DTR and RTS have been raised by then. The zero in the second block
// is sent like any other byte, since the length comes from the span and not from a terminator.
TEST_F(SerialPort, SendBlockAssertsTheModemLinesAndRefusesAnEmptyBlock) {
  EXPECT_EQ(SendBlock(link_, 1, {}), 1);
  EXPECT_EQ(line_->modem, kModemDtr | kModemRts);
  line_->Arrive({0xEE});
  const uint8_t bytes[] = {'B', 0};
  EXPECT_EQ(SendBlock(link_, 1, bytes), 0);
  EXPECT_EQ(line_->SentBytes(), (std::vector<uint8_t>{'B', 0}));
  uint8_t byte = 0;
  EXPECT_EQ(Receive(byte, 0), 1);  // the block flushed the stale byte
}

// Each call returns the state of its own line after the action, 1 for on and 0 for off. Clearing
// DTR leaves RTS on, so the two bits must be changed separately.
TEST_F(SerialPort, DtrAndRtsControlSetClearAndReport) {
  EXPECT_EQ(DtrControl(link_, 1, ModemAction::kSet), 1);
  EXPECT_EQ(RtsControl(link_, 1, ModemAction::kReport), 0);
  EXPECT_EQ(RtsControl(link_, 1, ModemAction::kSet), 1);
  EXPECT_EQ(DtrControl(link_, 1, ModemAction::kClear), 0);
  EXPECT_EQ(DtrControl(link_, 1, ModemAction::kReport), 0);
  EXPECT_EQ(RtsControl(link_, 1, ModemAction::kReport), 1);
}

// Why a line could not be opened, in both languages: the device, then the reason.
TEST(SerialOpenProblemText, TheDeviceAndTheReasonInTheLanguage) {
  using Reason = SerialOpenProblem::Reason;
  struct Case {
    SerialOpenProblem problem;
    const char* english;
    const char* german;
  };
  // The hint about the dialout group belongs to a refused permission and not to a missing file.
  // The system's own error text stays English in the German message.
  const Case cases[] = {
      {{.reason = Reason::kNone, .device = "/dev/ttyS1"}, "", ""},
      {{.reason = Reason::kSystemError, .device = "/dev/ttyS1", .error = ENOENT},
       "/dev/ttyS1: No such file or directory",
       "/dev/ttyS1: No such file or directory"},
      {{.reason = Reason::kSystemError, .device = "/dev/ttyS1", .error = EACCES},
       "/dev/ttyS1: Permission denied ─ is your user in the dialout group?",
       "/dev/ttyS1: Permission denied ─ gehört der Benutzer zur Gruppe dialout?"},
      {{.reason = Reason::kNotSerialDevice, .device = "/dev/null"},
       "/dev/null: not a serial device",
       "/dev/null: kein serielles Gerät"},
      {{.reason = Reason::kOwnTerminal, .device = "/dev/pts/3"},
       "/dev/pts/3: refused: this program's own terminal",
       "/dev/pts/3: abgelehnt: das Terminal dieses Programms"},
      {{.reason = Reason::kSessionTerminal, .device = "/dev/pts/3", .session = 41, .process = 57},
       "/dev/pts/3: refused: the terminal of session 41 (process 57)",
       "/dev/pts/3: abgelehnt: das Terminal der Sitzung 41 (Prozess 57)"},
      {{.reason = Reason::kInUse,
        .device = "/dev/ttyS1",
        .process = 1234,
        .lock_path = "/var/lock/LCK..ttyS1"},
       "/dev/ttyS1: in use by process 1234 (/var/lock/LCK..ttyS1)",
       "/dev/ttyS1: belegt von Prozess 1234 (/var/lock/LCK..ttyS1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerialOpenProblemText(c.problem, Language::kEnglish), c.english);
    EXPECT_EQ(SerialOpenProblemText(c.problem, Language::kGerman), c.german);
  }
}

// The port's failure comes in the screen's characters, and only while the line is closed.
TEST_F(SerialPort, TheOpenFailureIsInTheScreensCharactersWhileTheLineIsClosed) {
  EXPECT_EQ(SerialOpenFailure(link_, 1, Language::kGerman), "");
  line_->Close();
  // The problem must be in place before the next Open, which then fails with it.
  line_->open_problem = {.reason = SerialOpenProblem::Reason::kNotSerialDevice,
                         .device = "/dev/ttyS1"};
  line_->Open();
  // The text is converted from UTF-8 to the screen's code page: ä becomes the single byte 84 hex,
  // and the dash below becomes C4 hex.
  EXPECT_EQ(SerialOpenFailure(link_, 1, Language::kGerman), "/dev/ttyS1: kein serielles Ger\x84t");
  EXPECT_EQ(SerialOpenFailure(link_, 1, Language::kEnglish), "/dev/ttyS1: not a serial device");
  line_->open_problem = {
      .reason = SerialOpenProblem::Reason::kSystemError, .device = "/dev/ttyS1", .error = EPERM};
  // EPERM gets the same group hint as EACCES does in the table above.
  EXPECT_EQ(SerialOpenFailure(link_, 1, Language::kEnglish),
            "/dev/ttyS1: Operation not permitted \xC4 is your user in the dialout group?");
}

// The termios device: a path that does not exist and a pseudo-terminal whose other
// end goes away both leave a silent line that never blocks.
TEST(SerialDeviceLine, AMissingDeviceIsASilentLine) {
  FakeClock clock;
  FakeConsole console(clock);
  Frame frame(console, clock);
  TargetLink link;
  link.lines[1] = std::make_unique<SerialDevice>("/nonexistent/morva-line");
  // Parameters may be set before the port is installed, while the line is still closed.
  SetLineParameters(link, 1, 9600, 8, Parity::kNone, 1);
  InstallSerialPort(frame, link, 1);
  EXPECT_EQ(SerialDescriptor(link, 1), -1);
  const uint8_t probe[] = {'Q'};
  // Sending reports success even with no device behind the line, so the absence shows only in the
  // descriptor and in the receive that times out.
  EXPECT_EQ(SendBlock(link, 1, probe), 0);
  uint8_t byte = 0;
  uint32_t start = clock.Ticks();
  EXPECT_EQ(ReceiveByte(frame, link, 1, byte, 2), 1);
  EXPECT_EQ(clock.Ticks(), start + 2);
}

TEST(SerialDeviceLine, AVanishedDeviceBecomesSilent) {
  int master = -1;
  int slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::close(slave);
  FakeClock clock;
  FakeConsole console(clock);
  Frame frame(console, clock);
  TargetLink link;
  // The device opens the slave end by its name; the test keeps only the master, which plays the
  // board.
  link.lines[1] = std::make_unique<SerialDevice>(name);
  InstallSerialPort(frame, link, 1);
  ASSERT_GE(SerialDescriptor(link, 1), 0);
  const uint8_t echo[] = {'x'};
  ASSERT_EQ(::write(master, echo, 1), 1);
  uint8_t byte = 0;
  EXPECT_EQ(ReceiveByte(frame, link, 1, byte, 2), 0);
  EXPECT_EQ(byte, 'x');
  ::close(master);  // the board is unplugged
  EXPECT_EQ(ReceiveByte(frame, link, 1, byte, 2), 1);
  // Sending to the vanished device must return normally, and afterwards the descriptor is gone and
  // receives still end by time-out.
  SendByte(link, 1, 0x55);
  EXPECT_EQ(SerialDescriptor(link, 1), -1);
  EXPECT_EQ(ReceiveByte(frame, link, 1, byte, 1), 1);
}

// The test holds its own slave descriptor until the end, so the pseudo-terminal keeps an open
// slave end while neither the driver nor the other program has it.
TEST(SerialDeviceLine, IsGivenBackAndTakenAgainAroundAnotherProgram) {
  int master = -1;
  int slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  FakeClock clock;
  FakeConsole console(clock);
  Frame frame(console, clock);
  TargetLink link;
  link.lines[1] = std::make_unique<SerialDevice>(name);
  InstallSerialPort(frame, link, 1);
  RemoveSerialPort(link, 1);
  EXPECT_EQ(SerialDescriptor(link, 1), -1);
  // Another program uses the line meanwhile.
  int other = ::open(name, O_RDWR | O_NOCTTY);
  EXPECT_GE(other, 0);
  if (other >= 0) ::close(other);
  SetLineParameters(link, 1, 9600, 8, Parity::kNone, 1);
  InstallSerialPort(frame, link, 1);
  ASSERT_GE(SerialDescriptor(link, 1), 0);
  const uint8_t reply[] = {'S'};
  // A byte written after the second install shows that the reopened line really receives.
  ASSERT_EQ(::write(master, reply, 1), 1);
  uint8_t byte = 0;
  EXPECT_EQ(ReceiveByte(frame, link, 1, byte, 2), 0);
  EXPECT_EQ(byte, 'S');
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace morva
