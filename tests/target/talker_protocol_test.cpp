// The PC's end of the talker protocol on a scripted talker: Execute instruction, the
// memory request and its collection, Load routine and the start-up exchange.
#include <gtest/gtest.h>

#include "target/target_fixture.h"

namespace morva {
namespace {

using testing::FakeBoard;
using testing::FakeSerialLine;

// Checks the bytes the PC sends to the talker and what it makes of the replies. Commands go out
// through the installed port onto the scripted line; the replies come from a fake board, from an
// on_write script that answers single bytes, or from bytes queued with Arrive. The results are
// then read from the link: the last register reply, the memory collected so far and the dump
// address. A test that attaches no board sees a silent line unless it scripts the answers itself.
class TalkerProtocol : public testing::TargetTest {
 protected:
  TalkerProtocol() {
    // The line has to be in the link before the port is installed on it.
    NewLine();
    InstallSerialPort(frame_, link_, 1);
  }
  void WithTalker() {
    board_ = std::make_unique<FakeBoard>(*line_, testing::BoardScript{.talker_running = true});
  }
  // The copy has no bounds check, so the bytes given must fit the record's array.
  static CommandRecord Record(std::vector<uint8_t> bytes) {
    CommandRecord record;
    record.count = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    return record;
  }
};

// The command is the letter I, the count and the instruction's bytes. Success replaces the
// registers, sets memory_count back from 12 to 0 and leaves the frame awaiting a dump.
TEST_F(TalkerProtocol, ExecuteSendsTheRecordAndKeepsTheRegisters) {
  WithTalker();
  link_.memory_count = 12;
  ASSERT_EQ(ExecuteInstruction(frame_, link_, Record({0x86, 0x00})), 0);
  EXPECT_EQ(line_->SentBytes(), (std::vector<uint8_t>{'I', 2, 0x86, 0x00}));
  EXPECT_EQ(link_.last_reply, (RegisterReply{'N', 0xD0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
  EXPECT_TRUE(frame_.DumpAwaited());
  EXPECT_EQ(link_.memory_count, 0u);
}

TEST_F(TalkerProtocol, ExecuteRefusesCountsOutsideOneToFive) {
  WithTalker();
  EXPECT_EQ(ExecuteInstruction(frame_, link_, Record({})), -1);
  // The record is filled with five bytes and only its count is raised to six, so the refusal rests
  // on the count alone. Nothing may be sent for either bad count.
  CommandRecord six = Record({1, 1, 1, 1, 1});
  six.count = 6;
  EXPECT_EQ(ExecuteInstruction(frame_, link_, six), -1);
  EXPECT_TRUE(line_->sent.empty());
}

TEST_F(TalkerProtocol, AMissingReplyByteFailsAndKeepsTheOldRegisters) {
  // Echo and five register bytes only.
  line_->on_write = [this, count = 0](uint8_t) mutable {
    if (++count == 3) line_->Arrive({0x01, 'N', 1, 2, 3, 4});
  };
  link_.last_reply = {'B', 9, 9, 9, 9, 9, 9, 9};
  uint32_t start = clock_.Ticks();
  EXPECT_EQ(ExecuteInstruction(frame_, link_, Record({0x01})), -1);
  EXPECT_EQ(link_.last_reply, (RegisterReply{'B', 9, 9, 9, 9, 9, 9, 9}));
  // One time-out covers the whole failure; the three missing bytes must not each cost their own.
  EXPECT_LE(clock_.Ticks() - start, static_cast<uint32_t>(kReplyTimeoutTicks));
  EXPECT_FALSE(frame_.DumpAwaited());
}

// Left in place, the FF would be taken for the echo of the instruction byte.
TEST_F(TalkerProtocol, GarbageOnTheLineIsDroppedBeforeACommand) {
  WithTalker();
  line_->Arrive({0xFF, 0x00, 0x55});
  ASSERT_EQ(ExecuteInstruction(frame_, link_, Record({0x01})), 0);
  EXPECT_EQ(link_.last_reply[0], 'N');
}

// The first 40 bytes are short of 64, so the result is 1 and the caller has to collect again. The
// next 50 are appended behind them, making 90, which completes the dump with 0.
TEST_F(TalkerProtocol, CollectMemoryTakesWhatHasArrivedUntilSixtyFour) {
  RequestMemory(frame_, link_, false);
  EXPECT_EQ(line_->SentBytes(), (std::vector<uint8_t>{'B', 0}));
  line_->Arrive(std::vector<uint8_t>(40, 0x11));
  EXPECT_EQ(CollectMemory(frame_, link_), 1);
  EXPECT_EQ(link_.memory_count, 40u);
  line_->Arrive(std::vector<uint8_t>(50, 0x22));
  EXPECT_EQ(CollectMemory(frame_, link_), 0);
  EXPECT_EQ(link_.memory_count, kMemoryBufferBytes);  // bytes beyond 80 are dropped
  EXPECT_EQ(link_.memory[39], 0x11);
  EXPECT_EQ(link_.memory[40], 0x22);
}

TEST_F(TalkerProtocol, RequestMemoryOfTheRegisterBlockSendsD) {
  link_.memory_count = 64;
  RequestMemory(frame_, link_, true);
  EXPECT_EQ(line_->SentBytes(), (std::vector<uint8_t>{'D', 0}));
  EXPECT_EQ(link_.memory_count, 0u);
}

// The requests go out before a board is attached, so no dump comes back. The address in an M
// request travels low byte first: B610 hex is sent as 10, B6.
TEST_F(TalkerProtocol, TheDumpAddressFollowsEachDumpRequestAndARoutineLosesIt) {
  EXPECT_FALSE(link_.dump_address);
  RequestMemory(frame_, link_, true);
  EXPECT_EQ(link_.dump_address, 0x1000);
  RequestMemory(frame_, link_, false);
  EXPECT_EQ(link_.dump_address, 0x0000);
  RequestMemoryAt(frame_, link_, 0xB610);
  EXPECT_EQ(link_.dump_address, 0xB610);
  EXPECT_EQ(line_->SentBytes(), (std::vector<uint8_t>{'D', 0, 'B', 0, 'M', 0x10, 0xB6}));
  // A routine loaded to $0050 may reach the talker's own variables.
  WithTalker();
  ASSERT_EQ(LoadRoutine(frame_, link_, RamClearImage()), 0);
  EXPECT_FALSE(link_.dump_address);
}

TEST_F(TalkerProtocol, LoadRoutineSendsLetterLengthAndEchoedCode) {
  WithTalker();
  auto clear = RamClearImage();
  ASSERT_EQ(LoadRoutine(frame_, link_, clear), 0);
  std::vector<uint8_t> expected{'L', static_cast<uint8_t>(clear.size())};
  expected.insert(expected.end(), clear.begin(), clear.end());
  EXPECT_EQ(line_->SentBytes(), expected);
}

// A late A5 would be compared with the echo of a sent byte and fail the load, so the routine must
// let the line fall quiet before its first byte.
TEST_F(TalkerProtocol, LoadRoutineWaitsOutADumpStillOnItsWay) {
  WithTalker();
  // The rest of a memory dump the loop stopped waiting for comes in just after the call.
  line_->Arrive(std::vector<uint8_t>(40, 0xA5), 20);
  auto clear = RamClearImage();
  ASSERT_EQ(LoadRoutine(frame_, link_, clear), 0);
  std::vector<uint8_t> expected{'L', static_cast<uint8_t>(clear.size())};
  expected.insert(expected.end(), clear.begin(), clear.end());
  EXPECT_EQ(line_->SentBytes(), expected);
}

TEST_F(TalkerProtocol, LoadRoutineFailsOnAWrongEcho) {
  // Each byte comes back one higher, and the cast makes FF wrap to 0, so no echo can match.
  line_->on_write = [this](uint8_t byte) { line_->Arrive({static_cast<uint8_t>(byte + 1)}); };
  EXPECT_EQ(LoadRoutine(frame_, link_, RamClearImage()), 1);
}

// The load must come first, and the NOP then fetches a first set of registers.
TEST_F(TalkerProtocol, StartupExchangeClearsRamThenExecutesANop) {
  WithTalker();
  ASSERT_EQ(StartupExchange(frame_, link_), 0);
  auto clear = RamClearImage();
  std::vector<uint8_t> expected{'L', static_cast<uint8_t>(clear.size())};
  expected.insert(expected.end(), clear.begin(), clear.end());
  expected.insert(expected.end(), {'I', 1, 0x01});
  EXPECT_EQ(line_->SentBytes(), expected);
  EXPECT_EQ(link_.last_reply[0], 'N');
}

// The bound holds only if the load gives up at its first missing echo instead of waiting for each
// byte of the routine.
TEST_F(TalkerProtocol, EverythingFailsWithinItsTimeOutOnASilentLine) {
  uint32_t start = clock_.Ticks();
  EXPECT_EQ(StartupExchange(frame_, link_), -1);
  EXPECT_EQ(CollectMemory(frame_, link_), 1);
  // Two ticks waiting for a quiet line before the load, its first echo's time-out, and
  // the instruction's.
  EXPECT_LE(clock_.Ticks() - start, static_cast<uint32_t>(2 + 2 * kReplyTimeoutTicks));
}

}  // namespace
}  // namespace morva
