#include "debugger/cycle_counter.h"

#include "assembler/opcode_cycles.h"
#include "debugger/disassembler.h"

namespace morva {

unsigned InstructionCycles(std::span<const uint8_t> bytes, bool /*branch_taken*/) {
  const DecodedOpcode* opcode = DecodeOpcodeAt(bytes);
  return opcode != nullptr ? OpcodeCycles(*opcode) : 0;
}

void CountStep(CycleCounter& counter, unsigned cycles) {
  counter.total += cycles;
  counter.last = cycles;
}

void ResetCycles(CycleCounter& counter) {
  counter = CycleCounter{};
}

}  // namespace morva
