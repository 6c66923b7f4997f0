// The bootloader's code, assembled by hand and checked against m68hc11-as.
#include "boot_rom.h"

namespace morva::sim {
namespace {

// clang-format off
constexpr uint8_t kBootloaderCode[] = {
  0x8E, 0x00, 0xFF,        // BF40 begin   LDS   #$00FF
  0xCE, 0x10, 0x00,        // BF43         LDX   #$1000
  0x1C, 0x28, 0x20,        // BF46         BSET  SPCR,X #$20   port D wire-or
  0x86, 0xA2,              // BF49         LDAA  #$A2          7812 baud
  0xA7, 0x2B,              // BF4B         STAA  BAUD,X
  0x86, 0x0C,              // BF4D         LDAA  #$0C          TE, RE
  0xA7, 0x2D,              // BF4F         STAA  SCCR2,X
  0x1C, 0x2D, 0x01,        // BF51         BSET  SCCR2,X #$01  send break
  0x1E, 0x08, 0x01, 0xFC,  // BF54 wait_rx BRSET PORTD,X #$01 wait_rx  until a start bit
  0x1D, 0x2D, 0x01,        // BF58         BCLR  SCCR2,X #$01
  0x1F, 0x2E, 0x20, 0xFC,  // BF5B wait1   BRCLR SCSR,X #$20 wait1
  0xA6, 0x2F,              // BF5F         LDAA  SCDR,X
  0x26, 0x03,              // BF61         BNE   notzero
  0x7E, 0xB6, 0x00,        // BF63         JMP   $B600         $00 or break: EEPROM
  0x81, 0x55,              // BF66 notzero CMPA  #$55
  0x26, 0x03,              // BF68         BNE   not55
  0x7E, 0x00, 0x00,        // BF6A         JMP   $0000         factory test
  0x81, 0xFF,              // BF6D not55   CMPA  #$FF
  0x27, 0x03,              // BF6F         BEQ   baudok
  0x1C, 0x2B, 0x33,        // BF71         BSET  BAUD,X #$33   1200 baud
  0x18, 0xCE, 0x00, 0x00,  // BF74 baudok  LDY   #$0000
  0x1F, 0x2E, 0x20, 0xFC,  // BF78 load    BRCLR SCSR,X #$20 load
  0xA6, 0x2F,              // BF7C         LDAA  SCDR,X
  0x18, 0xA7, 0x00,        // BF7E         STAA  0,Y
  0xA7, 0x2F,              // BF81         STAA  SCDR,X        echo
  0x18, 0x08,              // BF83         INY
  0x18, 0x8C, 0x01, 0x00,  // BF85         CPY   #$0100
  0x26, 0xED,              // BF89         BNE   load
  0x7E, 0x00, 0x00,        // BF8B         JMP   $0000
};
// clang-format on

// Offset of the EEPROM start address inside the JMP of the $00 rule.
constexpr unsigned kEepromJumpOperand = 0x24;

}  // namespace

// Places the code at $BF40, the EEPROM start in its JMP, and the vectors at $BFD6-$BFFF.
BootRom BuildBootRom(Part part) {
  BootRom rom{};
  for (unsigned i = 0; i < sizeof kBootloaderCode; ++i) rom[i] = kBootloaderCode[i];
  const uint16_t eeprom_start = part == Part::kA8 ? 0xB600 : 0xF800;
  rom[kEepromJumpOperand] = static_cast<uint8_t>(eeprom_start >> 8);
  rom[kEepromJumpOperand + 1] = static_cast<uint8_t>(eeprom_start);
  for (uint16_t vector = kFirstRomVector; vector < 0xBFFE; vector += 2) {
    const uint16_t target = PseudoVectorFor(vector);
    rom[vector - kBootRomStart] = static_cast<uint8_t>(target >> 8);
    rom[vector - kBootRomStart + 1] = static_cast<uint8_t>(target);
  }
  rom[0xBFFE - kBootRomStart] = static_cast<uint8_t>(kBootRomStart >> 8);
  rom[0xBFFF - kBootRomStart] = static_cast<uint8_t>(kBootRomStart);
  return rom;
}

}  // namespace morva::sim
