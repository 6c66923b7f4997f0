// The PC's end of what the second talker adds: the version probe and the talker's
// replacement in place, execute without the dump, memory from any address, writing
// memory through routines loaded with "L", and starting and stopping the user's
// program at full speed.
#include <algorithm>
#include <vector>

#include "target/target.h"

namespace morva {

namespace {

constexpr uint16_t kLowEepromStart = 0xB600;
constexpr uint16_t kLowEepromEnd = 0xB800;  // one past the last byte
constexpr uint16_t kHighEepromStart = 0xF800;
constexpr uint8_t kOpcodeDes = 0x34;
constexpr size_t kTalkerFrameBytes = 7;  // CCR, A, B, X, Y
constexpr uint16_t kTmsk2 = 0x1024;
constexpr int kByteTimeoutTicks = 2;

uint8_t Low(uint16_t value) {
  return static_cast<uint8_t>(value);
}
uint8_t High(uint16_t value) {
  return static_cast<uint8_t>(value >> 8);
}

// Sends the address (low byte first) and the count a writer routine reads first.
void SendAddressAndCount(TargetLink& link, int port, uint16_t address, size_t count) {
  SendByte(link, port, Low(address));
  SendByte(link, port, High(address));
  SendByte(link, port, static_cast<uint8_t>(count));
}

// The EEPROM writer's exchange after its address and count: the count's echo, then each
// byte sent one ahead of the read-back of the byte before. Returns 0 when every byte
// read back as sent, 1 on a time-out or a wrong read-back.
int WriterExchange(Frame& frame, TargetLink& link, std::span<const uint8_t> bytes) {
  const int port = frame.com_port;
  uint8_t reply = 0;
  if (ReceiveByte(frame, link, port, reply, kByteTimeoutTicks) != 0) return 1;
  int result = 0;
  SendByte(link, port, bytes[0]);
  for (size_t k = 1; k <= bytes.size(); ++k) {
    if (k < bytes.size()) SendByte(link, port, bytes[k]);
    if (ReceiveByte(frame, link, port, reply, kByteTimeoutTicks) != 0) return 1;
    if (reply != bytes[k - 1]) result = 1;
  }
  return result;
}

// Takes in every byte already received into `buffer` at `count`. Returns whether the
// buffer is full.
template <size_t N>
bool CollectInto(Frame& frame, TargetLink& link, std::array<uint8_t, N>& buffer, size_t& count) {
  uint8_t byte = 0;
  while (count < N && ReceiveByte(frame, link, frame.com_port, byte, 0) == 0) {
    buffer[count++] = byte;
  }
  return count == N;
}

}  // namespace

void DrainReply(Frame& frame, TargetLink& link) {
  constexpr int kDrainBytesMax = 2 * kMemoryBufferBytes;
  uint8_t byte = 0;
  for (int i = 0; i < kDrainBytesMax && ReceiveByte(frame, link, frame.com_port, byte, 2) == 0;
       ++i) {
  }
}

int ProbeTalkerVersion(Frame& frame, TargetLink& link) {
  const int port = frame.com_port;
  const uint8_t probe[] = {kCommandVersion};
  SendBlock(link, port, probe);
  uint8_t letter = 0;
  uint8_t version = 0;
  if (ReceiveByte(frame, link, port, letter, kByteTimeoutTicks) != 0 || letter != kCommandVersion ||
      ReceiveByte(frame, link, port, version, kByteTimeoutTicks) != 0) {
    link.talker_version = 1;
  } else {
    link.talker_version = version;
  }
  return link.talker_version;
}

uint16_t EepromStart(const TargetLink& link) {
  switch (link.target_config & 0xF0) {
    case 0x00:
      return kLowEepromStart;
    case 0xF0:
      return kHighEepromStart;
    default:
      return 0;
  }
}

bool InEeprom(const TargetLink& link, uint16_t address) {
  const uint16_t start = EepromStart(link);
  if (start == kLowEepromStart) return address >= kLowEepromStart && address < kLowEepromEnd;
  if (start == kHighEepromStart) return address >= kHighEepromStart;
  return false;
}

int InstallTalker(Frame& frame, TargetLink& link) {
  const uint16_t start = EepromStart(link);
  const std::span<const uint8_t> talker = TalkerImage();
  if (start == 0) return 1;
  if (LoadRoutine(frame, link, TalkerInstallerImage()) != 0) return 1;
  SendAddressAndCount(link, frame.com_port, start, talker.size());
  WriterExchange(frame, link, talker);
  // The installer starts the new talker right after the last read-back.
  WaitTickBoundary(frame, link, frame.com_port);
  FlushPort(link, frame.com_port);
  return ProbeTalkerVersion(frame, link) == kTalkerVersion ? 0 : 1;
}

int EnsureCurrentTalker(Frame& frame, TargetLink& link) {
  if (ProbeTalkerVersion(frame, link) >= kTalkerVersion) return 0;
  return InstallTalker(frame, link);
}

int ExecuteWithoutDump(Frame& frame, TargetLink& link, const CommandRecord& record) {
  if (record.count == 0 || record.count > kCommandBytesMax) return -1;
  const int port = frame.com_port;
  uint8_t block[2 + kCommandBytesMax];
  block[0] = kCommandExecute;
  block[1] = static_cast<uint8_t>(kCountWithoutDump | record.count);
  std::copy_n(record.bytes.begin(), record.count, block + 2);
  SendBlock(link, port, std::span<const uint8_t>(block, 2 + record.count));
  uint8_t byte = 0;
  for (size_t i = 0; i < record.count; ++i) {
    if (ReceiveByte(frame, link, port, byte, kByteTimeoutTicks) != 0) return -1;
  }
  std::array<uint8_t, kExecuteWithoutDumpReplyBytes> reply{};
  for (uint8_t& value : reply) {
    if (ReceiveByte(frame, link, port, value, kByteTimeoutTicks) != 0) return -1;
  }
  std::copy_n(reply.begin(), kRegisterReplyBytes, link.last_reply.begin());
  link.last_sp = static_cast<uint16_t>(reply[8] << 8 | reply[9]);
  return 0;
}

void RequestMemoryAt(Frame& frame, TargetLink& link, uint16_t address) {
  const int port = frame.com_port;
  FlushPort(link, port);
  const uint8_t request[] = {kCommandDumpAt, Low(address), High(address)};
  SendBlock(link, port, request);
  link.dump_address = address;
  link.memory_count = 0;
}

int ReadMemory(Frame& frame, TargetLink& link, uint16_t address, std::span<uint8_t> destination) {
  if (destination.size() > kMemoryReplyBytes) return 1;
  RequestMemoryAt(frame, link, address);
  uint8_t byte = 0;
  for (size_t i = 0; i < kMemoryReplyBytes; ++i) {
    if (ReceiveByte(frame, link, frame.com_port, byte, kByteTimeoutTicks) != 0) return 1;
    if (i < destination.size()) destination[i] = byte;
  }
  return 0;
}

int WriteMemory(Frame& frame, TargetLink& link, uint16_t address, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  if (bytes.size() > kDownloadBlockBytes) return 1;
  const int port = frame.com_port;
  if (InEeprom(link, address)) {
    if (LoadRoutine(frame, link, EepromWriterImage()) != 0) return 1;
    SendAddressAndCount(link, port, address, bytes.size());
    return WriterExchange(frame, link, bytes);
  }
  if (LoadRoutine(frame, link, MemoryWriterImage()) != 0) return 1;
  SendAddressAndCount(link, port, address, bytes.size());
  return EchoedSend(frame, link, bytes, EchoProgress::kNone, port) == 0 ? 0 : 1;
}

int StartProgram(Frame& frame, TargetLink& link, uint16_t address) {
  const uint16_t talker = EepromStart(link);
  if (talker == 0) return 1;
  // The go routine starts the program with RTI. DES, DES (no flag changes) make room for
  // the start address on the user's stack; then the talker's frame below it (CCR, A, B,
  // X, Y) is written again in an interrupt frame's order, with B before A. Should the
  // routine not load after that, A and B stay swapped for the next step: the chip has
  // stopped answering, and F8 starts it afresh.
  CommandRecord room;
  room.count = 2;
  room.bytes[0] = room.bytes[1] = kOpcodeDes;
  if (ExecuteWithoutDump(frame, link, room) != 0) return 1;
  const RegisterReply& r = link.last_reply;  // letter, CCR, A, B, X high, X low, Y high, Y low
  const uint8_t stack_frame[] = {r[1], r[3], r[2],          r[4],        r[5],
                                 r[6], r[7], High(address), Low(address)};
  // The frame's last byte is at the user's SP.
  const auto frame_start = static_cast<uint16_t>(link.last_sp - (kTalkerFrameBytes - 1));
  if (WriteMemory(frame, link, frame_start, stack_frame) != 0) return 1;
  const std::span<const uint8_t> image = GoRoutineImage();
  std::vector<uint8_t> routine(image.begin(), image.end());
  routine[routine.size() - kGoRoutinePageFromEnd] = High(talker);
  if (LoadRoutine(frame, link, routine) != 0) return 1;
  link.stop_count = 0;
  return 0;
}

int ReadRunTimer(Frame& frame, TargetLink& link, RunTimer& timer) {
  std::array<uint8_t, kGoTimerNoteBytes> notes{};
  uint8_t tmsk2[1] = {0};
  if (ReadMemory(frame, link, kGoTimerNotes, notes) != 0) return 1;
  if (ReadMemory(frame, link, kTmsk2, tmsk2) != 0) return 1;
  timer.start = static_cast<uint16_t>(notes[0] << 8 | notes[1]);
  timer.stop = static_cast<uint16_t>(notes[2] << 8 | notes[3]);
  timer.tflg2 = notes[4];
  timer.tmsk2 = tmsk2[0];
  return 0;
}

int CollectStopReport(Frame& frame, TargetLink& link) {
  if (!CollectInto(frame, link, link.stop_report, link.stop_count)) return 1;
  const auto& report = link.stop_report;
  link.last_reply[0] = 'N';
  std::copy_n(report.begin() + 2, 7, link.last_reply.begin() + 1);
  link.last_sp = static_cast<uint16_t>(report[9] << 8 | report[10]);
  return 0;
}

uint16_t StopReportPc(const TargetLink& link) {
  return static_cast<uint16_t>(link.stop_report[0] << 8 | link.stop_report[1]);
}

void RequestStop(Frame& frame, TargetLink& link) {
  SendByte(link, frame.com_port, kStopRequest);
}

}  // namespace morva
