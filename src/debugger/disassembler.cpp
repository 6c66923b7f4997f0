/*
 * Turns the bytes at an address into one instruction's text, with mnemonic, length and operand
 * form all taken from the opcode table. DecodeOpcodeAt finds the table entry behind an optional
 * prebyte; Disassemble checks that the whole instruction is there and only then lets Operand
 * format the bytes behind the opcode. Bytes that do not decode come back as FCB with length 1, so
 * a caller can walk through memory by adding up lengths; only an empty span gives length 0.
 */
#include "debugger/disassembler.h"

#include <cstdio>

namespace morva {

namespace {

constexpr size_t kMnemonicColumn = 6;

std::string Hex2(unsigned value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
  return std::string("$") + text;
}

std::string Hex4(unsigned value) {
  char text[6];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return std::string("$") + text;
}

// The address a relative offset byte leads to from the end of the instruction.
uint16_t BranchTarget(uint16_t address, unsigned length, uint8_t offset) {
  // The inner cast makes offsets $80-$FF lead backwards, the outer one wraps at 64K. At $0100 with
  // length 2, offset $FE gives $0100 again, a branch to itself.
  return static_cast<uint16_t>(address + length + static_cast<int8_t>(offset));
}

std::string Operand(const DecodedOpcode& opcode, uint16_t address,
                    std::span<const uint8_t> operand) {
  // Words lie high byte first: $B6 $12 reads as $B612. Neither this nor the cases below check
  // bounds; they rely on Disassemble having compared the opcode's length with the bytes given.
  const auto word = [&](size_t at) { return (unsigned{operand[at]} << 8) | operand[at + 1]; };
  switch (opcode.mode) {
    case OperandMode::kInherent:
      return {};
    case OperandMode::kImmediate8:
      return "#" + Hex2(operand[0]);
    case OperandMode::kImmediate16:
      return "#" + Hex4(word(0));
    case OperandMode::kDirect:
      return Hex2(operand[0]);
    case OperandMode::kExtended:
      return Hex4(word(0));
    case OperandMode::kIndexedX:
      return Hex2(operand[0]) + ",X";
    case OperandMode::kIndexedY:
      return Hex2(operand[0]) + ",Y";
    case OperandMode::kRelative:
      return Hex4(BranchTarget(address, opcode.length, operand[0]));
    case OperandMode::kBitDirect:
      return Hex2(operand[0]) + ",#" + Hex2(operand[1]);
    case OperandMode::kBitIndexedX:
      return Hex2(operand[0]) + ",X,#" + Hex2(operand[1]);
    case OperandMode::kBitIndexedY:
      return Hex2(operand[0]) + ",Y,#" + Hex2(operand[1]);
    case OperandMode::kBitBranchDirect:
      return Hex2(operand[0]) + ",#" + Hex2(operand[1]) + "," +
             Hex4(BranchTarget(address, opcode.length, operand[2]));
    case OperandMode::kBitBranchIndexedX:
      return Hex2(operand[0]) + ",X,#" + Hex2(operand[1]) + "," +
             Hex4(BranchTarget(address, opcode.length, operand[2]));
    case OperandMode::kBitBranchIndexedY:
      return Hex2(operand[0]) + ",Y,#" + Hex2(operand[1]) + "," +
             Hex4(BranchTarget(address, opcode.length, operand[2]));
  }
  return {};
}

std::string WithOperand(std::string mnemonic, const std::string& operand) {
  if (operand.empty()) return mnemonic;
  // The test keeps resize from cutting a mnemonic that is longer than the column.
  if (mnemonic.size() < kMnemonicColumn) mnemonic.resize(kMnemonicColumn, ' ');
  return mnemonic + operand;
}

}  // namespace

const DecodedOpcode* DecodeOpcodeAt(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  if (IsPrebyte(bytes[0])) {
    if (bytes.size() < 2) return nullptr;
    return FindDecodedOpcode(bytes[0], bytes[1]);
  }
  return FindDecodedOpcode(0, bytes[0]);
}

DisassembledInstruction Disassemble(uint16_t address, std::span<const uint8_t> bytes) {
  DisassembledInstruction result;
  result.address = address;
  if (bytes.empty()) {
    result.length = 0;
    result.text = "FCB";
    return result;
  }
  const DecodedOpcode* opcode = DecodeOpcodeAt(bytes);
  // A cut-off instruction must stop here, as Operand would read past the span. The length stays at
  // its default of 1, so the next decode starts one byte on.
  if (opcode == nullptr || opcode->length > bytes.size()) {
    result.text = WithOperand("FCB", Hex2(bytes[0]));
    return result;
  }
  result.opcode = opcode;
  result.length = opcode->length;
  const size_t opcode_bytes = opcode->prebyte != 0 ? 2 : 1;
  result.text = WithOperand(OpcodeTable[opcode->row].mnemonic,
                            Operand(*opcode, address, bytes.subspan(opcode_bytes)));
  return result;
}

}  // namespace morva
