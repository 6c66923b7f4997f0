// The 68HC11 programs the link puts on the chip, assembled at build time from the
// sources in hc11/: the talker (first page of the EEPROM), the EEPROM loader (sent
// through the bootloader), and the routines loaded at $0050 with the talker's "L"
// command: the EEPROM writer, the RAM clear, the memory reader (with the range it sends
// written into its operands), the talker installer (rewrites the talker's page and
// starts the new talker), the memory writer (RAM and registers) and the go routine
// (stop handler for a program run at full speed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace morva {

constexpr size_t kBootloaderDownloadBytes = 256;  // the loader always goes as 256 bytes
constexpr uint16_t kLoadArea = 0x0050;            // where "L" puts a routine
constexpr uint16_t kLoadAreaEnd = 0x00A6;         // last byte a loaded routine may use
constexpr size_t kTalkerPageBytes = 256;
constexpr uint8_t kTalkerTakenEntry = 0xBB;  // returns "B"
constexpr uint8_t kTalkerNextEntry = 0xC6;   // returns "N"
constexpr uint8_t kTalkerStopEntry = 0xEC;   // the go routine's way back
constexpr uint8_t kTalkerVersion = 2;        // what this talker answers to "V"
// The talker's register frame after a restart ($00BD-$00C3) lies below the SCI
// pseudo-vector at $00C4; the user's SP is then $00C3.
constexpr uint16_t kTalkerFrameAfterRestart = 0x00BD;
// The go routine starts the program itself, so while it is resident the talker's count
// byte and execute buffer are free: it may fill the load area.
constexpr uint16_t kGoRoutineEnd = kLoadAreaEnd;
// Where the PC writes the talker's page: the high byte of the go routine's last JMP,
// the last byte but one.
constexpr size_t kGoRoutinePageFromEnd = 2;
// What the go routine notes of the free-running timer, over its start code: TCNT at the
// start (high, low), TCNT at the stop, TFLG2 at the stop.
constexpr uint16_t kGoTimerNotes = 0x0050;
constexpr size_t kGoTimerNoteBytes = 5;

std::span<const uint8_t> TalkerImage();
std::span<const uint8_t> EepromLoaderImage();
std::span<const uint8_t> EepromWriterImage();
std::span<const uint8_t> RamClearImage();
std::span<const uint8_t> MemoryReaderImage();
std::span<const uint8_t> TalkerInstallerImage();
std::span<const uint8_t> MemoryWriterImage();
std::span<const uint8_t> GoRoutineImage();
std::span<const uint8_t> RamWriterImage();

// Where the memory reader holds the first address (high byte, low byte) and the count.
constexpr size_t kReaderAddressOffset = 2;
constexpr size_t kReaderCountOffset = 5;
constexpr size_t kReaderCountMax = 256;  // a count of 0 sends 256 bytes
// Where the RAM writer holds the destination (high byte, low byte) and the count; the
// bytes to copy follow its code, up to the load area's end.
constexpr size_t kRamWriterDestinationOffset = 1;
constexpr size_t kRamWriterCountOffset = 8;
// The user's RAM: below the load area, the talker's data and its stack.
constexpr uint16_t kUserRamEnd = kLoadArea;

}  // namespace morva
