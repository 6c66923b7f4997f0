// The seven serial operations on a Linux line. Where the PC had a receive interrupt,
// the ring is filled from the line whenever the main line polls or waits; everything
// else follows the UART driver: one ring per receiving port, a time-out counted in tick
// boundaries, DTR and RTS asserted from the first block on.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/messages.h"
#include "platform/cp437.h"
#include "target/target.h"

namespace morva {

namespace {

// A message of the table with its %d and %s filled in.
template <typename... Values>
std::string Formatted(const char* format, Values... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

constexpr uint32_t kHighestBaud = 115200;

// The line of a receiving port, or nullptr for COM3 and up or a port never installed.
SerialLine* LineOf(TargetLink& link, int port) {
  if (port < 0 || port >= kReceivingPorts) return nullptr;
  return link.lines[static_cast<size_t>(port)].get();
}

void ResetRing(ReceiveRing& ring) {
  ring.write = 0;
  ring.read = 0;
}

// Waits until `deadline_ms` or until bytes arrive on the port's line. A key that nobody
// reads yet would end the console's wait at once, so the line alone is waited on then.
void WaitForLine(Frame& frame, TargetLink& link, int port, int64_t deadline_ms) {
  // A deadline that rounding put at or before now still waits a millisecond.
  deadline_ms = std::max(deadline_ms, frame.clock.NowMilliseconds() + 1);
  SerialLine* line = LineOf(link, port);
  int fd = line != nullptr ? line->Descriptor() : -1;
  if (!frame.console.KeyWaiting()) {
    if (fd >= 0) {
      const int fds[] = {fd};
      frame.console.WaitUntil(deadline_ms, fds);
    } else {
      frame.console.WaitUntil(deadline_ms);
    }
    return;
  }
  if (fd < 0) {
    frame.console.SleepUntil(deadline_ms);
    return;
  }
  frame.console.Present();
  int64_t remaining = deadline_ms - frame.clock.NowMilliseconds();
  if (remaining > 0) line->WaitReadable(static_cast<int>(remaining));
}

bool ModemControl(TargetLink& link, int port, uint8_t bit, ModemAction action) {
  SerialLine* line = LineOf(link, port);
  if (line == nullptr) return false;
  if (action != ModemAction::kReport) line->SetModemLines(bit, action == ModemAction::kSet);
  return (line->ModemLines() & bit) != 0;
}

}  // namespace

void InstallSerialPort(Frame& frame, TargetLink& link, int port) {
  if (port < 0 || port >= kReceivingPorts) return;
  uint8_t bit = static_cast<uint8_t>(1 << port);
  if (link.installed & bit) return;
  auto& line = link.lines[static_cast<size_t>(port)];
  if (!line) line = std::make_unique<SerialDevice>(SerialDevicePath(port));
  line->Open();
  line->DropInput();
  ResetRing(link.rings[static_cast<size_t>(port)]);
  link.installed |= bit;
  frame.release_serial_port = [&link, port] { RemoveSerialPort(link, port); };
}

bool ReopenSerialPort(TargetLink& link, int port) {
  SerialLine* line = LineOf(link, port);
  if (line == nullptr || !(link.installed & (1 << port))) return false;
  if (!line->IsOpen()) {
    line->Open();
    line->DropInput();
    ResetRing(link.rings[static_cast<size_t>(port)]);
  }
  return line->IsOpen();
}

std::string SerialOpenProblemText(const SerialOpenProblem& problem, Language language) {
  using Reason = SerialOpenProblem::Reason;
  std::string reason;
  switch (problem.reason) {
    case Reason::kNone:
      return {};
    case Reason::kSystemError:
      reason = std::strerror(problem.error);
      // The usual reason on Linux: serial devices belong to the group dialout.
      if (problem.error == EACCES || problem.error == EPERM)
        reason += MessageText(Message::kSerialDialoutHint, language);
      break;
    case Reason::kNotSerialDevice:
      reason = MessageText(Message::kSerialNotSerialDevice, language);
      break;
    case Reason::kOwnTerminal:
      reason = MessageText(Message::kSerialOwnTerminal, language);
      break;
    case Reason::kSessionTerminal:
      reason = Formatted(MessageText(Message::kSerialSessionTerminal, language), problem.session,
                         problem.process);
      break;
    case Reason::kInUse:
      reason = Formatted(MessageText(Message::kSerialInUse, language), problem.process,
                         problem.lock_path.c_str());
      break;
  }
  return problem.device + ": " + reason;
}

std::string SerialOpenFailure(const TargetLink& link, int port, Language language) {
  if (port < 0 || port >= kReceivingPorts) return {};
  const auto& line = link.lines[static_cast<size_t>(port)];
  if (!line || line->IsOpen()) return {};
  const std::vector<uint8_t> cells =
      Utf8ToCp437(SerialOpenProblemText(line->OpenProblem(), language));
  return std::string(cells.begin(), cells.end());
}

void RemoveSerialPort(TargetLink& link, int port) {
  if (port < 0 || port >= kReceivingPorts) return;
  uint8_t bit = static_cast<uint8_t>(1 << port);
  if (!(link.installed & bit)) return;
  link.lines[static_cast<size_t>(port)]->Close();
  link.installed &= static_cast<uint8_t>(~bit);
}

void SetLineParameters(TargetLink& link, int port, uint32_t baud, int data_bits, Parity parity,
                       int stop_bits) {
  if (baud > kHighestBaud || baud == 0) return;
  if (port < 0 || port >= kReceivingPorts) return;
  auto& line = link.lines[static_cast<size_t>(port)];
  // The parameters are kept until Install opens the line.
  if (!line) line = std::make_unique<SerialDevice>(SerialDevicePath(port));
  line->SetLineParameters(baud, data_bits, parity, stop_bits);
}

void SendByte(TargetLink& link, int port, uint8_t byte) {
  SerialLine* line = LineOf(link, port);
  if (line != nullptr) line->Write(byte);
  ++link.bytes_sent;
}

void FlushPort(TargetLink& link, int port) {
  SerialLine* line = LineOf(link, port);
  if (line == nullptr) return;
  line->DropInput();
  ResetRing(link.rings[static_cast<size_t>(port)]);
}

void PollSerial(TargetLink& link, int port) {
  SerialLine* line = LineOf(link, port);
  if (line == nullptr) return;
  ReceiveRing& ring = link.rings[static_cast<size_t>(port)];
  uint8_t chunk[256];
  for (;;) {
    size_t got = line->Read(chunk);
    for (size_t i = 0; i < got; ++i) {
      ring.bytes[ring.write] = chunk[i];
      ring.write = (ring.write + 1) % kReceiveRingSize;
    }
    if (got < sizeof chunk) return;
  }
}

int ReceiveByte(Frame& frame, TargetLink& link, int port, uint8_t& destination, int timeout_ticks) {
  if (LineOf(link, port) == nullptr) return 1;
  ReceiveRing& ring = link.rings[static_cast<size_t>(port)];
  uint32_t deadline = frame.clock.Ticks() + 1;
  for (;;) {
    // What is already in the ring needs no call to the line; an empty ring takes in
    // everything the line holds at once.
    if (ring.read == ring.write) PollSerial(link, port);
    if (ring.read != ring.write) {
      destination = ring.bytes[ring.read];
      ring.read = (ring.read + 1) % kReceiveRingSize;
      return 0;
    }
    if (timeout_ticks <= 0) return 1;
    uint32_t now = frame.clock.Ticks();
    if (now < deadline) {
      WaitForLine(frame, link, port, Clock::TickStartMilliseconds(deadline));
      continue;
    }
    deadline = now + 1;
    if (--timeout_ticks <= 0) return 1;
  }
}

bool DtrControl(TargetLink& link, int port, ModemAction action) {
  return ModemControl(link, port, kModemDtr, action);
}

bool RtsControl(TargetLink& link, int port, ModemAction action) {
  return ModemControl(link, port, kModemRts, action);
}

int SendBlock(TargetLink& link, int port, std::span<const uint8_t> bytes) {
  DtrControl(link, port, ModemAction::kSet);
  RtsControl(link, port, ModemAction::kSet);
  if (bytes.empty()) return 1;
  FlushPort(link, port);
  for (uint8_t byte : bytes) SendByte(link, port, byte);
  return 0;
}

int SerialDescriptor(const TargetLink& link, int port) {
  if (port < 0 || port >= kReceivingPorts) return -1;
  const auto& line = link.lines[static_cast<size_t>(port)];
  return line ? line->Descriptor() : -1;
}

void WaitTickBoundary(Frame& frame, TargetLink& link, int port) {
  uint32_t next = frame.clock.Ticks() + 1;
  int64_t deadline_ms = Clock::TickStartMilliseconds(next);
  while (frame.clock.Ticks() < next) {
    PollSerial(link, port);
    WaitForLine(frame, link, port, deadline_ms);
  }
  PollSerial(link, port);
}

void WaitTickBoundaries(Frame& frame, TargetLink& link, int port, int count) {
  for (int i = 0; i < count; ++i) WaitTickBoundary(frame, link, port);
}

}  // namespace morva
