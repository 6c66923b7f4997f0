// The 68HC11 programs the link puts on the chip, assembled at build time from the
// sources in hc11/: the talker (first page of the EEPROM), the EEPROM loader (sent
// through the bootloader), the EEPROM writer and the RAM clear (both loaded at $0050
// with the talker's "L" command), and the memory reader (loaded the same way, with the
// range it sends written into its operands).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace morva {

constexpr size_t kBootloaderDownloadBytes = 256;  // the loader always goes as 256 bytes
constexpr uint16_t kLoadArea = 0x0050;            // where "L" puts a routine
constexpr uint16_t kLoadAreaEnd = 0x00A6;         // last byte a loaded routine may use
constexpr size_t kTalkerPageBytes = 256;
constexpr uint8_t kTalkerTakenEntry = 0x79;  // returns "B"
constexpr uint8_t kTalkerNextEntry = 0x84;   // returns "N"

std::span<const uint8_t> TalkerImage();
std::span<const uint8_t> EepromLoaderImage();
std::span<const uint8_t> EepromWriterImage();
std::span<const uint8_t> RamClearImage();
std::span<const uint8_t> MemoryReaderImage();

// Where the memory reader holds the first address (high byte, low byte) and the count.
constexpr size_t kReaderAddressOffset = 2;
constexpr size_t kReaderCountOffset = 5;
constexpr size_t kReaderCountMax = 256;  // a count of 0 sends 256 bytes

}  // namespace morva
