#include "debugger/step_engine.h"

#include <array>
#include <span>

#include "debugger/class_table.h"
#include "debugger/cycle_counter.h"
#include "debugger/listing_lines.h"
#include "debugger/register_panel.h"
#include "debugger/stack_pointer.h"
#include "frame/palette.h"

namespace morva {

namespace {

// A taken branch with this offset skips the talker's first return jump and lands on its
// second, which reports "B".
constexpr uint8_t kTalkerBranchOffset = 3;

constexpr uint16_t kBranchLength = 2;
constexpr uint16_t kCallExtendedLength = 3;
constexpr uint16_t kBitBranchLength = 4;

// What one step works on.
struct StepContext {
  Frame& frame;
  DebuggerState& state;
  StepTalker& talker;
  std::span<const uint8_t> listing;
  uint16_t address;
  InstructionRecord record;
};

using ClassOperation = int (*)(StepContext&);

// Returns the address `distance` bytes on from `address`, wrapping at 16 bits.
uint16_t Advance(uint16_t address, int distance) {
  return static_cast<uint16_t>(address + distance);
}

// Returns a relative branch byte as the signed distance it stands for.
int SignExtend(uint8_t offset) {
  return static_cast<int8_t>(offset);
}

// Returns whether the instruction is on the page behind the $18 prebyte.
bool HasPrebyteY(const InstructionRecord& record) {
  return record.bytes[0] == kPagePrebyteY;
}

// Sends the record to the talker; on a reply keeps and draws the registers. Returns 0
// with the reply in `reply`, or -1.
// The stack pointer follows: as the talker reported it, or worked out from the
// instruction; after a failed exchange the chip may or may not have run it.
int ExecuteOnChip(StepContext& context, const InstructionRecord& record, TalkerRegisters& reply) {
  if (record.count == 0) return kStepFailed;  // an empty record is never sent
  std::optional<uint16_t>& stack_pointer = context.state.stack_pointer;
  if (context.talker.ExecuteInstruction(record, reply) != 0) {
    stack_pointer.reset();
    return kStepFailed;
  }
  const auto reported = context.talker.ReportedStackPointer();
  stack_pointer = reported ? reported
                           : FollowStackPointer(std::span(record.bytes.data(), record.count),
                                                stack_pointer, reply);
  AcceptRegisterReply(context.frame, context.state, reply);
  return 0;
}

// Returns the line of the target, or `not_found` when no line starts with it.
int LineOf(const StepContext& context, uint16_t target, int not_found) {
  const int line = FindLine(context.listing, target);
  return line > 0 ? line : not_found;
}

// Any instruction that keeps the flow of control: the chip runs it unchanged.
int ExecuteUnchanged(StepContext& context) {
  TalkerRegisters reply;
  if (ExecuteOnChip(context, context.record, reply) != 0) return kStepFailed;
  return LineOf(context, Advance(context.address, context.record.count), kStepStay);
}

// Executes a branch whose offset byte is at `offset_index`, rewritten to +3, and
// follows it when the chip reports it taken.
int ExecuteBranch(StepContext& context, size_t offset_index, uint16_t length) {
  InstructionRecord record = context.record;
  const uint8_t offset = record.bytes[offset_index];
  record.bytes[offset_index] = kTalkerBranchOffset;
  TalkerRegisters reply;
  if (ExecuteOnChip(context, record, reply) != 0) return kStepFailed;
  const uint16_t next = Advance(context.address, length);
  const uint16_t target =
      reply.result_letter == kResultTaken ? Advance(next, SignExtend(offset)) : next;
  return LineOf(context, target, kStepStay);
}

// BRSET dd mm rr, BRCLR dd mm rr and their X- and Y-indexed forms.
int BitBranch(StepContext& context) {
  const bool prebyte = HasPrebyteY(context.record);
  return ExecuteBranch(context, prebyte ? 4 : 3,
                       static_cast<uint16_t>(kBitBranchLength + (prebyte ? 1 : 0)));
}

// BHI … BLE.
int ConditionalBranch(StepContext& context) {
  return ExecuteBranch(context, 1, kBranchLength);
}

// BRA rr: always taken, nothing is sent.
int BranchAlways(StepContext& context) {
  const uint16_t next = Advance(context.address, kBranchLength);
  return LineOf(context, Advance(next, SignExtend(context.record.bytes[1])), kStepStay);
}

// JMP hhll.
int JumpExtended(StepContext& context) {
  const auto& bytes = context.record.bytes;
  return LineOf(context, static_cast<uint16_t>(bytes[1] << 8 | bytes[2]), kStepFailed);
}

// JMP ff,X and JMP ff,Y: the register of the last reply plus the unsigned offset.
int JumpIndexed(StepContext& context) {
  const auto& bytes = context.record.bytes;
  const TalkerRegisters& registers = context.state.registers;
  const uint16_t target =
      HasPrebyteY(context.record) ? Advance(registers.y, bytes[2]) : Advance(registers.x, bytes[1]);
  return LineOf(context, target, kStepFailed);
}

// Follows a call: the return address is pushed only when the target has a line, so a
// call that leaves the cursor where it is can be stepped again without growing the stack.
int Call(StepContext& context, uint16_t return_address, uint16_t target) {
  ReturnStack& stack = context.state.return_stack;
  if (stack.Full()) return kStepStackFull;
  const int line = LineOf(context, target, kStepFailed);
  if (line > 0) stack.Push(return_address);
  return line;
}

// BSR rr.
int CallRelative(StepContext& context) {
  const uint16_t return_address = Advance(context.address, kBranchLength);
  return Call(context, return_address,
              Advance(return_address, SignExtend(context.record.bytes[1])));
}

// JSR hhll.
int CallExtended(StepContext& context) {
  const auto& bytes = context.record.bytes;
  return Call(context, Advance(context.address, kCallExtendedLength),
              static_cast<uint16_t>(bytes[1] << 8 | bytes[2]));
}

// RTS with the return address on the chip's stack: reads it, and takes it off when its
// line is found.
int ReturnFromChipStack(StepContext& context, uint16_t& chip_return) {
  if (context.talker.ReadChipReturn(chip_return) != 0) return kStepFailed;
  const int line = LineOf(context, chip_return, kStepFailed);
  if (line > 0 && context.talker.DropChipReturn() != 0) return kStepFailed;
  return line;
}

// RTS: back to the most recent return address. It is removed only when its line is
// found, so a failed return can be stepped again.
int Return(StepContext& context) {
  ReturnStack& stack = context.state.return_stack;
  const auto address = stack.Top();
  if (!address) {
    // The call was made on the chip (a Go stopped inside the subroutine): its return
    // address is on the chip's stack.
    uint16_t chip_return = 0;
    const int result = ReturnFromChipStack(context, chip_return);
    if (const auto reported = context.talker.ReportedStackPointer()) {
      context.state.stack_pointer = reported;
      ShowProgramCounterAndStack(context.frame, context.state);
    }
    return result;
  }
  const int line = LineOf(context, *address, kStepFailed);
  if (line > 0) stack.Pop();
  return line;
}

// The operation of each instruction class, in the order of InstructionClass.
constexpr std::array<ClassOperation, kInstructionClassCount> kClassOperations = {
    ExecuteUnchanged, BitBranch,    BranchAlways, ConditionalBranch, Return,
    JumpIndexed,      JumpExtended, CallRelative, CallExtended,
};

static_assert(static_cast<size_t>(InstructionClass::kCallExtended) + 1 == kInstructionClassCount);

}  // namespace

int Step(Frame& frame, DebuggerState& state, StepTalker& talker, int current_line) {
  const std::span<const uint8_t> listing(frame.work_area.ListingArea(), kListingAreaSize);
  const auto start = ListingLineStart(listing, current_line);
  if (!start) return kStepStay;
  if (listing[*start] == kLineFeed) return kStepEmptyLine;
  const auto instruction = DecodeListingLine(listing, *start);
  if (!instruction) return kStepStay;
  if (instruction->record.count == 0) return kStepFailed;

  StepContext context{frame, state, talker, listing, instruction->address, instruction->record};
  const auto& bytes = context.record.bytes;
  const InstructionClass instruction_class = ClassOfInstruction(bytes[0], bytes[1]);
  const int result = kClassOperations[static_cast<size_t>(instruction_class)](context);
  // A step that moved the program on took its instruction's cycles; a failed one none.
  if (result != kStepFailed) {
    const std::span<const uint8_t> record(bytes.data(), context.record.count);
    CountStep(state.cycles, InstructionCycles(record, result != kStepStay));
  }
  return result;
}

int ResetTalker(StepTalker& talker) {
  return talker.ResetTarget(kStartFromEeprom);
}

}  // namespace morva
