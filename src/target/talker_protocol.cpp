// The PC's end of the talker protocol: execute one instruction, ask for and collect the
// 64-byte memory reply, load a routine into the chip's RAM, and the start-up exchange.
#include "target/target.h"

namespace morva {

int ExecuteInstruction(Frame& frame, TargetLink& link, const CommandRecord& record) {
  if (record.count == 0 || record.count > kCommandBytesMax) return -1;
  const int port = frame.com_port;
  uint8_t block[2 + kCommandBytesMax];
  block[0] = record.letter;
  block[1] = record.count;
  for (size_t i = 0; i < record.count; ++i) block[2 + i] = record.bytes[i];
  SendBlock(link, port, std::span<const uint8_t>(block, 2 + record.count));
  uint8_t byte = 0;
  // A missing byte means the talker has stopped answering (an instruction that did not
  // come back, a board gone): the link is marked so until it answers a probe again.
  link.talker_answering = false;
  for (size_t i = 0; i < record.count; ++i) {
    if (ReceiveByte(frame, link, port, byte, kReplyTimeoutTicks) != 0) return -1;
  }
  RegisterReply reply{};
  for (uint8_t& value : reply) {
    if (ReceiveByte(frame, link, port, value, kReplyTimeoutTicks) != 0) return -1;
  }
  link.talker_answering = true;
  link.last_reply = reply;
  frame.memory_dump = MemoryDump::kAwaited;
  link.memory_count = 0;
  return 0;
}

void RequestMemory(Frame& frame, TargetLink& link, bool register_block) {
  const int port = frame.com_port;
  FlushPort(link, port);
  const uint8_t request[] = {register_block ? kCommandRegisterDump : kCommandRamDump, 0};
  SendBlock(link, port, request);
  link.dump_address = register_block ? kRegisterBlockAddress : uint16_t{0};
  link.memory_count = 0;
}

int CollectMemory(Frame& frame, TargetLink& link) {
  const int port = frame.com_port;
  uint8_t byte = 0;
  while (ReceiveByte(frame, link, port, byte, 0) == 0) {
    if (link.memory_count < kMemoryBufferBytes) link.memory[link.memory_count++] = byte;
  }
  return link.memory_count < kMemoryReplyBytes ? 1 : 0;
}

// Takes in and drops bytes until none has come by the second tick boundary (at least one
// tick period), at most kQuietLineBytesMax of them. A memory dump the loop stopped waiting
// for may still be on its way: its bytes must not be taken for echoes, and the talker,
// which reads no command while it sends, would lose the command's first bytes.
static void WaitForQuietLine(Frame& frame, TargetLink& link, int port) {
  constexpr int kQuietLineBytesMax = 2 * kMemoryBufferBytes;
  uint8_t byte = 0;
  for (int i = 0; i < kQuietLineBytesMax && ReceiveByte(frame, link, port, byte, 2) == 0; ++i) {
  }
}

int LoadRoutine(Frame& frame, TargetLink& link, std::span<const uint8_t> code) {
  if (code.empty() || code.size() > 255) return 1;
  const int port = frame.com_port;
  WaitForQuietLine(frame, link, port);
  FlushPort(link, port);
  // A routine that reaches the talker's variables may overwrite its dump address.
  link.dump_address.reset();
  SendByte(link, port, kCommandLoad);
  SendByte(link, port, static_cast<uint8_t>(code.size()));
  return EchoedSend(frame, link, code, EchoProgress::kNone, port) == 0 ? 0 : 1;
}

int StartupExchange(Frame& frame, TargetLink& link) {
  LoadRoutine(frame, link, RamClearImage());
  CommandRecord nop;
  nop.count = 1;
  nop.bytes[0] = 0x01;  // NOP
  return ExecuteInstruction(frame, link, nop);
}

}  // namespace morva
