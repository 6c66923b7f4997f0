// The target link: the serial driver, setting the talker up on the chip through the
// bootloader, the talker's commands and the download of the program into the EEPROM.
// All of its state is one TargetLink, owned by the application object; every operation
// takes the Frame (screen, keyboard, clock, ComPort, layout and target mode) and the TargetLink.
// The link never draws the register or memory panels: Execute instruction keeps the
// RegisterReply and Collect memory the 64 bytes, and the caller draws them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "frame/frame.h"
#include "frame/notices.h"
#include "platform/serial_device.h"
#include "target/hc11_images.h"

namespace morva {

// ---- Serial driver ------------------------------------------------------------------

constexpr size_t kReceiveRingSize = 1000;
constexpr int kReceivingPorts = 2;  // COM1 and COM2; COM3 and up send but never receive

// The bytes received on one port and not yet read. The writer never looks at the
// reader: 1000 unread bytes lap it and are lost, and the ring then reads as empty.
struct ReceiveRing {
  std::array<uint8_t, kReceiveRingSize> bytes{};
  size_t write{0};
  size_t read{0};
};

// ---- Talker protocol ----------------------------------------------------------------

constexpr uint8_t kCommandExecute = 'I';
constexpr uint8_t kCommandRamDump = 'B';
constexpr uint8_t kCommandRegisterDump = 'D';
constexpr uint8_t kCommandLoad = 'L';
constexpr uint8_t kCommandProbe = 'Q';
constexpr uint8_t kProbeAnswer = 'S';
constexpr size_t kCommandBytesMax = 5;
constexpr size_t kRegisterReplyBytes = 8;
constexpr size_t kMemoryReplyBytes = 64;
constexpr size_t kMemoryBufferBytes = 80;
constexpr uint16_t kRegisterBlockAddress = 0x1000;  // what "D" dumps

// Version 2 of the talker answers these as well; the first talker ignores "V" (an
// unknown command letter) and so gives no answer to the probe.
//   "V"               -> "V", version
//   "M", lo, hi       -> 64 bytes from hi:lo; the dump address becomes hi:lo, so
//                        every later "I" reply carries that area
//   "I", $80 + n, ... -> executes like "I"; the reply is the letter, the seven frame
//                        bytes and the user's SP (high, low), without the dump
// The go routine (loaded with "L") starts the program itself and adds the stop report
// of a program run at full speed: PC high, PC low, the seven frame bytes, SP high, SP
// low. What it noted of the timer is read from its RAM after the stop. Writing memory
// and the EEPROM stays with routines loaded with "L" (memory writer, EEPROM writer).
// Budget: the talker's page holds 256 bytes; version 2 uses 254.
constexpr uint8_t kCommandVersion = 'V';
constexpr uint8_t kCommandDumpAt = 'M';
constexpr uint8_t kCountWithoutDump = 0x80;
constexpr uint8_t kStopRequest = 0x1B;  // any byte the talker ignores; Esc
constexpr size_t kExecuteWithoutDumpReplyBytes = kRegisterReplyBytes + 2;
constexpr size_t kStopReportBytes = 2 + 7 + 2;

// One "I" command: letter, count (1 to 5) and the instruction's bytes.
struct CommandRecord {
  uint8_t letter{kCommandExecute};
  uint8_t count{0};
  std::array<uint8_t, kCommandBytesMax> bytes{};
};

// The reply to "I" as received: result letter ("N" fell through, "B" branch taken),
// CCR, A, B, X high, X low, Y high, Y low.
using RegisterReply = std::array<uint8_t, kRegisterReplyBytes>;

// ---- EEPROM download ----------------------------------------------------------------

constexpr size_t kRememberedCopyBytes = 2048;
constexpr size_t kDownloadBlockBytes = 255;

struct TargetLink {
  // The lines of COM1 and COM2; a line left empty is made from SerialDevicePath on its
  // first Install (tests put a scripted line here instead).
  std::array<std::unique_ptr<SerialLine>, kReceivingPorts> lines;
  std::array<ReceiveRing, kReceivingPorts> rings;
  uint8_t installed{0};  // bit 0 COM1, bit 1 COM2

  uint8_t target_config{0};      // the chip's CONFIG as the talker reported it
  bool talker_answering{false};  // the last exchange with the talker came back

  RegisterReply last_reply{};  // registers of the last complete "I" reply
  int talker_version{0};       // 0 unknown, 1 the first talker, 2 and up from "V"
  uint16_t last_sp{0};         // the user's SP from the last reply that carried it
  // The talker's dump address as "B", "D" or "M" last set it: where every later dump
  // comes from, that of an "I" reply included. Unknown before the first, and after a
  // routine loaded with "L" (the writers reach the talker's variables).
  std::optional<uint16_t> dump_address;
  uint64_t bytes_sent{0};  // to the chip, ever: tells whether anything went out meanwhile
  std::array<uint8_t, kStopReportBytes> stop_report{};
  size_t stop_count{0};  // bytes of the stop report received so far
  std::array<uint8_t, kMemoryBufferBytes> memory{};
  size_t memory_count{0};  // bytes of the current memory reply received so far

  // What the chip's EEPROM user area is known to hold, byte by byte, as read back
  // from it after each download; remembered[i] is the byte at remembered_address + i.
  // A byte not known is written (and read back) by the next download.
  std::array<uint8_t, kRememberedCopyBytes> remembered{};
  std::array<bool, kRememberedCopyBytes> remembered_known{};
  uint16_t remembered_address{0};
  size_t progress_position{0};  // next character of the download's progress text
};

// How long each byte of a reply from the chip is waited for, in ticks (about 0.27 s): a
// USB adapter holds received bytes back for up to 16 ms, and a board simulated on a busy
// machine answers late, but a chip that answers at all does so well within it.
constexpr int kReplyTimeoutTicks = 5;

// Install (port): takes the port's line, empties its ring and, for COM1 and COM2,
// registers the release of the line as the frame's release_serial_port. Installing an
// installed port changes nothing.
void InstallSerialPort(Frame& frame, TargetLink& link, int port);
// Opens the installed port's line again when it has closed itself after a failure (a
// board restarted on the same link, an adapter plugged back in); the ring starts empty.
// Returns whether the line is open.
bool ReopenSerialPort(TargetLink& link, int port);
// Why the port's line could not be opened, in the language and in the screen's
// characters ("/dev/ttyS1: Permission denied ..."), or empty while it is open.
std::string SerialOpenFailure(const TargetLink& link, int port, Language language);
// The problem in words (UTF-8): the device, ": " and the reason in the language.
std::string SerialOpenProblemText(const SerialOpenProblem& problem, Language language);
// Remove (port): gives the line back; nothing happens when it is not installed.
void RemoveSerialPort(TargetLink& link, int port);
// Set line parameters (port, baud, data bits, parity, stop bits). A rate above 115200
// leaves the port untouched.
void SetLineParameters(TargetLink& link, int port, uint32_t baud, int data_bits, Parity parity,
                       int stop_bits);
// Send byte (port, byte).
void SendByte(TargetLink& link, int port, uint8_t byte);
// Flush (port): drops every byte received and not yet read, the kernel's queue included.
void FlushPort(TargetLink& link, int port);
// Receive byte: returns 0 with the byte in `destination`, or 1 when none came by the
// `timeout_ticks`-th tick boundary (at once for a time-out of 0 or less, and always for a
// port without a ring). Waits without spinning and never past the time-out.
int ReceiveByte(Frame& frame, TargetLink& link, int port, uint8_t& destination, int timeout_ticks);
// DTR and RTS control: clears or sets the line, or only reports it; the result is the
// line's state after the call (false as well for a port without a line).
enum class ModemAction : uint8_t { kClear = 0, kSet = 1, kReport = 2 };
bool DtrControl(TargetLink& link, int port, ModemAction action);
bool RtsControl(TargetLink& link, int port, ModemAction action);
// Send block: asserts DTR and RTS, returns 1 for an empty block, otherwise flushes the
// ring, sends the bytes and returns 0.
int SendBlock(TargetLink& link, int port, std::span<const uint8_t> bytes);
// Moves whatever the line has received into the port's ring; the loops that wait call it.
void PollSerial(TargetLink& link, int port);
// The descriptor of the port's line for the idle wait, or -1 when none is open.
int SerialDescriptor(const TargetLink& link, int port);
// Waits for the next tick boundary, taking in received bytes meanwhile.
void WaitTickBoundary(Frame& frame, TargetLink& link, int port);
// Waits `count` tick boundaries.
void WaitTickBoundaries(Frame& frame, TargetLink& link, int port, int count);

// ---- Talker upload through the bootloader ------------------------------------------

// Upload results.
constexpr int kUploadOkay = 0;
constexpr int kUploadCancelled = -1;
constexpr int kUploadLoaderEcho = -2;
constexpr int kUploadNoConfig = -3;
constexpr int kUploadNoEepromReply = -4;
constexpr int kUploadEepromReplyNotX = -5;
constexpr int kUploadNoEraseReply = -6;
constexpr int kUploadEraseReplyNotC = -7;
constexpr int kUploadTalkerEcho = -8;

// What Echoed send shows while it sends: nothing, the loader's text a character at a
// time, or the count of bytes sent.
enum class EchoProgress : uint8_t { kNone, kText, kCount };

// Link set-up: asks the talker on ComPort and, when none answers, uploads it through the
// bootloader and asks again. Returns true (target present, TargetConfig known) or false.
bool LinkSetUp(Frame& frame, TargetLink& link);
// Asks the talker on ComPort with "Q", opening the line again first when it has
// closed itself; true (TargetConfig known) when "S" and the CONFIG value came back.
bool ProbeTalker(Frame& frame, TargetLink& link);
// Reset prompt at (column, row): the reset request, the reset boxes, then the start
// byte (0 and 1 are sent as 0x00) once the bootloader announces itself. Returns 0, or -1
// when the user gave up with a key (nothing is sent then). Leaves the port at 1200 baud.
int ResetPrompt(Frame& frame, TargetLink& link, int column, int row, uint8_t start_byte, int port);
// Bootloader upload at (column, row) of the talker image: returns 0 or one of the
// negative kUpload results.
int BootloaderUpload(Frame& frame, TargetLink& link, int column, int row,
                     std::span<const uint8_t> talker, int port);
// Echoed send: sends the bytes one ahead of their echoes; returns 0, or -1 on a missing
// or wrong echo.
int EchoedSend(Frame& frame, TargetLink& link, std::span<const uint8_t> bytes,
               EchoProgress progress, int port);

// ---- Talker protocol ----------------------------------------------------------------

// Execute instruction: returns 0 with the registers in link.last_reply (memory-dump
// state 1, memory count 0: the 64 bytes follow for Collect memory), or -1 for a count of
// 0 or above 5 (nothing sent) or a missing echo or register byte.
int ExecuteInstruction(Frame& frame, TargetLink& link, const CommandRecord& record);
// Request memory: asks for 64 bytes of RAM from $0000, or of the register block; the
// caller then sets the memory-dump state to 1.
void RequestMemory(Frame& frame, TargetLink& link, bool register_block);
// Collect memory: takes in what has arrived; returns 1 while fewer than 64 bytes are in,
// 0 when link.memory holds the whole reply.
int CollectMemory(Frame& frame, TargetLink& link);
// Load routine: sends "L", the length and the code with echoes; returns 0, or 1 on a
// missing or wrong echo (or a routine longer than 255 bytes).
int LoadRoutine(Frame& frame, TargetLink& link, std::span<const uint8_t> code);
// Start-up exchange: clears the chip's RAM $0000-$004F and executes one NOP; returns the
// result of Execute instruction (0 with link.last_reply for the first display, or -1).
int StartupExchange(Frame& frame, TargetLink& link);

// ---- Talker version 2 -----------------------------------------------------------------

// Takes in and drops bytes until the line has been quiet to the second tick boundary: a
// memory dump still on its way must not be taken for the next command's reply.
void DrainReply(Frame& frame, TargetLink& link);
// Asks the talker for its version ("V"). Returns it (kept in link.talker_version), or 1
// for the first talker, which does not answer.
int ProbeTalkerVersion(Frame& frame, TargetLink& link);
// Rewrites the talker's page with this program's talker through the talker installer
// and probes the new one. Returns 0 when the new talker answers with kTalkerVersion,
// 1 otherwise (also for a CONFIG that places the EEPROM nowhere known).
int InstallTalker(Frame& frame, TargetLink& link);
// Asks with "V" and installs this program's talker when the board holds an older one.
// Returns 0 when the talker on the board is current afterwards.
int EnsureCurrentTalker(Frame& frame, TargetLink& link);
// Returns the first address of the chip's EEPROM from TargetConfig, or 0 when unknown.
uint16_t EepromStart(const TargetLink& link);
// Returns whether the address lies in the chip's EEPROM.
bool InEeprom(const TargetLink& link, uint16_t address);
// Executes like Execute instruction, but the reply carries the user's SP instead of the
// dump (link.last_reply, link.last_sp). Returns 0, or -1 as Execute instruction. Needs
// version 2.
int ExecuteWithoutDump(Frame& frame, TargetLink& link, const CommandRecord& record);
// Asks for 64 bytes from any address ("M"); the caller collects them like a dump.
void RequestMemoryAt(Frame& frame, TargetLink& link, uint16_t address);
// Reads `count` (at most 64) bytes from the address into `destination`. Returns 0, or 1
// when they did not all come.
int ReadMemory(Frame& frame, TargetLink& link, uint16_t address, std::span<uint8_t> destination);
// Writes the bytes at the address: RAM and the register block with the memory writer,
// the EEPROM with the EEPROM writer, each byte read back. Returns 0, or 1 when a
// routine could not be loaded, the chip stopped answering or a byte read back wrong.
// At most 255 bytes; nothing is shown on screen.
int WriteMemory(Frame& frame, TargetLink& link, uint16_t address, std::span<const uint8_t> bytes);
// Puts the start address on the user's stack and loads the go routine, which starts the
// user's program there with the user's registers. Returns 0 once the routine is echoed
// (the stop report comes later), or 1 (also when the talker's page is not known).
int StartProgram(Frame& frame, TargetLink& link, uint16_t address);
// Takes in what has arrived of the stop report. Returns 1 while incomplete, 0 when
// complete: then link.last_reply holds the registers (letter "N"), link.last_sp the SP.
int CollectStopReport(Frame& frame, TargetLink& link);
// The stopped PC of a complete stop report.
uint16_t StopReportPc(const TargetLink& link);
// Asks a running program to stop: one byte that raises the SCI interrupt.
void RequestStop(Frame& frame, TargetLink& link);

// What the go routine noted of the chip's free-running timer around a run: TCNT when the
// program started and when it stopped, TFLG2 at the stop (TOF: the counter wrapped
// since the start) and TMSK2 (its prescaler bits).
struct RunTimer {
  uint16_t start{0};
  uint16_t stop{0};
  uint8_t tflg2{0};
  uint8_t tmsk2{0};
};
// Reads them after a stop, before any other routine is loaded over the go routine.
// Returns 0, or 1 when the chip did not answer.
int ReadRunTimer(Frame& frame, TargetLink& link, RunTimer& timer);

// ---- EEPROM download ----------------------------------------------------------------

// Download after assembly of the object (its first byte at first_address): writes its
// part in the EEPROM's user area when the chip is not known to hold it, then reads the
// range back. Bytes that cannot be written (below the user area, past the EEPROM's
// end) and a download that failed or read back wrong get an INFO line each, from
// `info_row` on; the bytes not verified are written again by the next download. A
// chip that stopped answering is marked so (link.talker_answering). The program's bytes
// in the user's RAM ($0000-$004F) are written there after every assembly and read
// back.
enum class DownloadOutcome : uint8_t {
  kNothingToWrite,  // no target, no bytes, or none of them for the EEPROM's user area
  kAlreadyOnChip,   // the chip holds the part already: nothing was sent for it
  kNoAnswer,        // the chip stopped answering
  kWritten,         // written and read back as it should be
  kReadBackWrong,   // written, but some bytes did not read back as they should
};
DownloadOutcome DownloadAfterAssembly(Frame& frame, TargetLink& link, uint16_t first_address,
                                      std::span<const uint8_t> object,
                                      int info_row = kInfoFirstRow);
// One address range of a program: its bytes from `address` on.
struct ProgramRange {
  uint16_t address{0};
  std::span<const uint8_t> bytes;
};
// A byte the user put on the chip by hand: a download writes it as it is, in place of
// the program's byte there or the $FF of a gap.
struct KeptByte {
  uint16_t address{0};
  uint8_t value{0};
};
// The same for a program in several address ranges, lowest first: the first range's
// address decides as first_address does; what lies outside the user area is said range
// by range; the part written runs from the lowest to the highest byte inside the user
// area, $FF in the gaps between ranges. The `kept` bytes stay as they are.
DownloadOutcome DownloadAfterAssembly(Frame& frame, TargetLink& link,
                                      std::span<const ProgramRange> ranges,
                                      int info_row = kInfoFirstRow,
                                      std::span<const KeptByte> kept = {});
// Keeps what the chip was seen to hold from `address` on in the remembered copy (bytes
// outside the EEPROM's user area are not kept).
void RememberChipBytes(TargetLink& link, uint16_t address, std::span<const uint8_t> bytes);
// Forgets what the chip's EEPROM is known to hold (a reset, another board): the next
// download compares the program with the chip itself.
void ForgetChipContents(TargetLink& link);
// EEPROM download of the bytes to `address` in blocks of 255: returns 0, or 1 when the
// writer could not be loaded or the chip stopped answering. Every read-back the writer
// sends is kept in the remembered copy where `address` lies in it.
int EepromDownload(Frame& frame, TargetLink& link, std::span<const uint8_t> bytes,
                   uint16_t address);
// Reads destination.size() bytes from `address` on with the memory reader; 0, or 1
// when the reader could not be loaded or a byte did not come.
int ReadChipMemory(Frame& frame, TargetLink& link, uint16_t address,
                   std::span<uint8_t> destination);

}  // namespace morva
