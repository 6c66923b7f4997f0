// The bootstrap ROM at $BF40-$BFFF: the published bootloader (break until the host's
// first start bit, first-byte rules, 256 bytes echoed into RAM, jump to $0000) as 68HC11
// code the simulated CPU runs, and the vectors that point into the RAM pseudo-vectors.
#pragma once

#include <array>
#include <cstdint>

#include "eeprom.h"

namespace morva::sim {

constexpr uint16_t kBootRomStart = 0xBF40;
constexpr unsigned kBootRomSize = 0xC0;
// The first RAM pseudo-vector (SCI); each further vector's slot is 3 bytes on.
constexpr uint16_t kFirstPseudoVector = 0x00C4;
constexpr uint16_t kFirstRomVector = 0xBFD6;

using BootRom = std::array<uint8_t, kBootRomSize>;

// Returns the boot ROM of a part; its $00 rule jumps to the part's EEPROM start.
BootRom BuildBootRom(Part part);

// Returns the RAM pseudo-vector that the ROM's vector at `rom_vector` points to.
constexpr uint16_t PseudoVectorFor(uint16_t rom_vector) {
  return static_cast<uint16_t>(kFirstPseudoVector + 3 * ((rom_vector - kFirstRomVector) / 2));
}

}  // namespace morva::sim
