#include "debugger/panel_freshness.h"

#include <string_view>

#include "assembler/opcode_table.h"

namespace morva {

namespace {

constexpr uint8_t kCcrInterruptMask = 0x10;  // I
constexpr uint8_t kCcrXirqMask = 0x40;       // X

// The instructions that write what their operand addresses, and how many bytes.
struct OperandWriter {
  std::string_view mnemonic;
  uint8_t width;
};
constexpr OperandWriter kOperandWriters[] = {
    {"STAA", 1}, {"STAB", 1}, {"STD", 2}, {"STS", 2}, {"STX", 2},  {"STY", 2},
    {"ASL", 1},  {"ASR", 1},  {"CLR", 1}, {"COM", 1}, {"DEC", 1},  {"INC", 1},
    {"LSR", 1},  {"NEG", 1},  {"ROL", 1}, {"ROR", 1}, {"BSET", 1}, {"BCLR", 1},
};
// The instructions that move SP by a known step; a push writes the bytes it moves over.
struct StackUse {
  std::string_view mnemonic;
  int sp_change;
};
constexpr StackUse kStackUses[] = {
    {"PSHA", -1}, {"PSHB", -1}, {"PSHX", -2}, {"PSHY", -2}, {"PULA", 1},
    {"PULB", 1},  {"PULX", 2},  {"PULY", 2},  {"INS", 1},   {"DES", -1},
};
// Instructions after which the talker does not get the chip back by the next byte (a
// subroutine or jump that runs away, a wait, an interrupt, a return through the stack),
// or that set SP or the interrupt mask from what the bytes do not tell.
constexpr std::string_view kUnbounded[] = {
    "BSR",  "JSR",  "JMP", "RTS", "RTI", "SWI", "WAI",
    "STOP", "TEST", "LDS", "TXS", "TYS", "CLI", "TAP",
};

template <typename Table>
const auto* FindRow(const Table& table, std::string_view mnemonic) {
  for (const auto& row : table) {
    if (row.mnemonic == mnemonic) return &row;
  }
  return static_cast<decltype(&table[0])>(nullptr);
}

bool IsUnbounded(std::string_view mnemonic) {
  for (std::string_view name : kUnbounded) {
    if (name == mnemonic) return true;
  }
  return false;
}

// One decoded instruction of a command's bytes.
struct Instruction {
  const DecodedOpcode* opcode{nullptr};  // nullptr: not an instruction, or cut off
  std::span<const uint8_t> operand;
};

// Decodes `code` as one whole instruction (every step sends one); the opcode is
// nullptr when it is not one.
Instruction DecodeWhole(std::span<const uint8_t> code) {
  Instruction instruction;
  if (code.empty()) return instruction;
  const uint8_t prebyte = IsPrebyte(code[0]) ? code[0] : 0;
  const size_t opcode_at = prebyte != 0 ? 1 : 0;
  if (opcode_at >= code.size()) return instruction;
  const DecodedOpcode* opcode = FindDecodedOpcode(prebyte, code[opcode_at]);
  if (opcode == nullptr || opcode->length != code.size()) return instruction;
  instruction.opcode = opcode;
  instruction.operand = code.subspan(opcode_at + 1);
  return instruction;
}

std::string_view MnemonicOf(const Instruction& instruction) {
  return OpcodeTable[instruction.opcode->row].mnemonic;
}

// The address an instruction's operand names, or nullopt for modes without one.
std::optional<uint16_t> OperandAddress(const Instruction& instruction,
                                       const ChipRegisters& registers) {
  const std::span<const uint8_t> operand = instruction.operand;
  switch (instruction.opcode->mode) {
    case OperandMode::kDirect:
    case OperandMode::kBitDirect:
      return operand[0];
    case OperandMode::kExtended:
      return static_cast<uint16_t>(operand[0] << 8 | operand[1]);
    case OperandMode::kIndexedX:
    case OperandMode::kBitIndexedX:
      return static_cast<uint16_t>(registers.x + operand[0]);
    case OperandMode::kIndexedY:
    case OperandMode::kBitIndexedY:
      return static_cast<uint16_t>(registers.y + operand[0]);
    default:
      return std::nullopt;
  }
}

void Add(MemoryWrites& writes, AddressRange range) {
  if (writes.count == MemoryWrites::kRangesMax) {
    writes.anywhere = true;
    return;
  }
  writes.ranges[writes.count++] = range;
}

}  // namespace

bool Overlap(AddressRange a, AddressRange b) {
  if (a.count == 0 || b.count == 0) return false;
  const auto distance = [](uint16_t from, uint16_t to) {
    return static_cast<uint32_t>(static_cast<uint16_t>(to - from));
  };
  return distance(a.first, b.first) < a.count || distance(b.first, a.first) < b.count;
}

std::optional<uint16_t> StackPointerAfter(std::span<const uint8_t> code, uint16_t sp) {
  const Instruction instruction = DecodeWhole(code);
  if (instruction.opcode == nullptr) return std::nullopt;
  const std::string_view mnemonic = MnemonicOf(instruction);
  if (IsUnbounded(mnemonic)) return std::nullopt;
  if (const StackUse* use = FindRow(kStackUses, mnemonic)) {
    return static_cast<uint16_t>(sp + use->sp_change);
  }
  return sp;
}

MemoryWrites WritesOfStep(std::span<const uint8_t> code,
                          const std::optional<ChipRegisters>& before) {
  MemoryWrites writes;
  const Instruction instruction = DecodeWhole(code);
  // With the interrupts unmasked, a handler may run in the middle of the step.
  const uint8_t masked = kCcrInterruptMask | kCcrXirqMask;
  if (!before || (before->ccr & masked) != masked || instruction.opcode == nullptr ||
      IsUnbounded(MnemonicOf(instruction))) {
    writes.anywhere = true;
    return writes;
  }
  const std::string_view mnemonic = MnemonicOf(instruction);
  if (const OperandWriter* writer = FindRow(kOperandWriters, mnemonic)) {
    if (const std::optional<uint16_t> address = OperandAddress(instruction, *before)) {
      Add(writes, {*address, writer->width});
    }
  }
  // The talker's frame and return addresses below SP, where it was and where the
  // instruction leaves it (a push writes the bytes it moves over), and its buffer.
  uint16_t lowest_sp = before->sp;
  uint16_t highest_sp = before->sp;
  if (const StackUse* use = FindRow(kStackUses, mnemonic)) {
    const auto after = static_cast<uint16_t>(before->sp + use->sp_change);
    (use->sp_change < 0 ? lowest_sp : highest_sp) = after;
  }
  const auto stack_first = static_cast<uint16_t>(lowest_sp - (kTalkerStackBytes - 1));
  Add(writes,
      {stack_first, static_cast<uint32_t>(static_cast<uint16_t>(highest_sp - stack_first)) + 1});
  Add(writes, {kTalkerScratchFirst, kTalkerScratchBytes});
  return writes;
}

bool StepBringsDump(PanelFreshness& freshness, std::optional<uint16_t> area,
                    std::span<const uint8_t> code, uint64_t bytes_sent, int64_t now_ms) {
  if (!area) return true;
  const AddressRange dumped{*area, kDumpAreaBytes};
  const auto turn_stale = [&] {
    if (freshness.stale) return;
    freshness.stale = true;
    freshness.stale_since_ms = now_ms;
  };
  if (Overlap(dumped, {kRegisterBlockAddress, kRegisterBlockBytes})) {
    // Stale since its dump was asked for.
    if (!freshness.stale) {
      freshness.stale = true;
      freshness.stale_since_ms = freshness.dump_taken_ms;
    }
  }
  // Something else went to the chip since the last step: what it did is not known.
  if (bytes_sent != freshness.sent_mark) {
    freshness.registers.reset();
    turn_stale();
  }
  const MemoryWrites writes = WritesOfStep(code, freshness.registers);
  bool writes_area = writes.anywhere;
  for (size_t i = 0; i < writes.count && !writes_area; ++i) {
    writes_area = Overlap(dumped, writes.ranges[i]);
  }
  if (writes_area) turn_stale();
  return freshness.stale && now_ms - freshness.stale_since_ms >= kStaleDumpMs;
}

void StepDone(PanelFreshness& freshness, const ChipRegisters& registers, bool registers_known,
              uint64_t bytes_sent) {
  if (registers_known) {
    freshness.registers = registers;
  } else {
    freshness.registers.reset();
  }
  freshness.sent_mark = bytes_sent;
}

void DumpRequested(PanelFreshness& freshness, int64_t now_ms) {
  freshness.dump_taken_ms = now_ms;
}

bool RamAreaStale(const PanelFreshness& freshness, std::optional<uint16_t> area) {
  return freshness.stale && area &&
         !Overlap({*area, kDumpAreaBytes}, {kRegisterBlockAddress, kRegisterBlockBytes});
}

void DumpShown(PanelFreshness& freshness, std::optional<uint16_t> area) {
  freshness.stale = true;
  freshness.stale_since_ms = freshness.dump_taken_ms;
  if (area && !Overlap({*area, kDumpAreaBytes}, {kRegisterBlockAddress, kRegisterBlockBytes})) {
    freshness.stale = false;
  }
}

}  // namespace morva
