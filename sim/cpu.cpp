// The 68HC11 instruction executor: fetch, decode through the table built from the shared
// opcode table, then one handler per operation group. Flags follow the Reference
// Manual, including the points public cores get wrong (H only from the 8-bit additions,
// DAA never clearing C, TAP/RTI unable to set X, B stacked below A).
#include "cpu.h"

#include "board.h"
#include "instruction_set.h"

namespace morva::sim {
namespace {

// The working context of one Step: the CPU, its bus and shortcuts to both. The bus type
// is a parameter so that the board's own steps reach its memory without a virtual call.
template <class BusType>
class Executor {
 public:
  // Nothing is copied: `r_` refers to the registers inside `cpu`, so each change is visible there
  // at once and the executor needs no write-back at the end of a step.
  Executor(Cpu& cpu, BusType& bus) : cpu_(cpu), bus_(bus), r_(cpu.regs) {}

  unsigned StepOnce();
  // Stacks every register and enters the handler of a maskable interrupt.
  void TakeInterrupt(uint16_t vector) {
    StackAll();
    EnterVector(vector);
  }
  // Enters a handler whose registers WAI has stacked already: only the vector is fetched.
  void LeaveWait(uint16_t vector) { EnterVector(vector); }

 private:
  // Each fetch moves PC on, wrapping after $FFFF, so operand bytes must be fetched once each and
  // in the order of the encoding.
  uint8_t Fetch8() { return bus_.Read(r_.pc++); }
  uint16_t Fetch16() {
    // The high byte gets its own statement because C++ does not fix the order in which the two
    // sides of `|` are evaluated; with both fetches in one expression the bytes could come out
    // swapped.
    const uint8_t high = Fetch8();
    return static_cast<uint16_t>(high << 8 | Fetch8());
  }
  uint16_t Read16(uint16_t address) {
    // High byte first, as in Fetch16; the order counts here too, since reading a register can have
    // a side effect. The second address wraps from $FFFF to $0000.
    const uint8_t high = bus_.Read(address);
    return static_cast<uint16_t>(high << 8 | bus_.Read(static_cast<uint16_t>(address + 1)));
  }
  void Write16(uint16_t address, uint16_t value) {
    // The high byte goes to the lower address, and it goes first, which a register pair can
    // notice.
    bus_.Write(address, static_cast<uint8_t>(value >> 8));
    bus_.Write(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
  }
  // The stack pointer addresses the next free byte and the stack grows downwards.
  void Push8(uint8_t value) { bus_.Write(r_.sp--, value); }
  // SP is moved before the read because it points at a free byte, one below the last byte pushed.
  uint8_t Pull8() { return bus_.Read(++r_.sp); }
  void Push16(uint16_t value) {
    // The low byte is pushed first so that the pair lies in memory high byte first, as Read16
    // expects. With SP=$00FF, pushing $BF8B puts $8B at $00FF and $BF at $00FE and leaves
    // SP=$00FD.
    Push8(static_cast<uint8_t>(value));
    Push8(static_cast<uint8_t>(value >> 8));
  }
  uint16_t Pull16() {
    const uint8_t high = Pull8();
    return static_cast<uint16_t>(high << 8 | Pull8());
  }

  // Returns the operand's effective address for the memory modes.
  uint16_t Address(OperandMode mode) {
    // Call this once per instruction, as it consumes the operand bytes. The default stands for the
    // Y-indexed modes, so immediate and inherent modes must be handled before they get here.
    switch (mode) {
      case OperandMode::kDirect:
      case OperandMode::kBitDirect:
      case OperandMode::kBitBranchDirect:
        // A direct address is one byte, zero-extended to $0000-$00FF.
        return Fetch8();
      case OperandMode::kExtended:
        return Fetch16();
      case OperandMode::kIndexedX:
      case OperandMode::kBitIndexedX:
      case OperandMode::kBitBranchIndexedX:
        // The offset is unsigned, 0 to 255, and the sum wraps at 64K: X=$1000 with offset $2E
        // addresses $102E.
        return static_cast<uint16_t>(r_.x + Fetch8());
      default:
        return static_cast<uint16_t>(r_.y + Fetch8());
    }
  }
  uint8_t Operand8(OperandMode mode) {
    return mode == OperandMode::kImmediate8 ? Fetch8() : bus_.Read(Address(mode));
  }
  uint16_t Operand16(OperandMode mode) {
    return mode == OperandMode::kImmediate16 ? Fetch16() : Read16(Address(mode));
  }

  void SetFlag(uint8_t flag, bool on) {
    r_.ccr = on ? static_cast<uint8_t>(r_.ccr | flag) : static_cast<uint8_t>(r_.ccr & ~flag);
  }
  bool Flag(uint8_t flag) const { return (r_.ccr & flag) != 0; }
  void SetNZ8(uint8_t value) {
    SetFlag(kFlagN, (value & 0x80) != 0);
    SetFlag(kFlagZ, value == 0);
  }
  void SetNZ16(uint16_t value) {
    SetFlag(kFlagN, (value & 0x8000) != 0);
    SetFlag(kFlagZ, value == 0);
  }
  // Loads, stores and logic operations: N and Z from the value, V cleared.
  uint8_t Logic8(uint8_t value) {
    // The value is handed back so that a caller can set the flags and store in one expression. C
    // is left as it was.
    SetNZ8(value);
    SetFlag(kFlagV, false);
    return value;
  }
  uint16_t Logic16(uint16_t value) {
    SetNZ16(value);
    SetFlag(kFlagV, false);
    return value;
  }
  uint8_t Add8(uint8_t a, uint8_t b, bool carry) {
    const unsigned sum = a + b + (carry ? 1u : 0u);
    const auto result = static_cast<uint8_t>(sum);
    // a ^ b ^ result gives the carry into each bit, so bit 4 is the half carry. For $7F + $01 =
    // $80 that is $FE, which sets H. V is set as well, because both operands are positive and the
    // result is negative, while C stays clear.
    SetFlag(kFlagH, ((a ^ b ^ result) & 0x10) != 0);
    SetNZ8(result);
    SetFlag(kFlagV, ((a ^ result) & (b ^ result) & 0x80) != 0);
    SetFlag(kFlagC, sum > 0xFF);
    return result;
  }
  uint8_t Subtract8(uint8_t a, uint8_t b, bool borrow) {
    const int difference = a - b - (borrow ? 1 : 0);
    const auto result = static_cast<uint8_t>(difference);
    SetNZ8(result);
    // Signed overflow needs operands of different sign and a result whose sign differs from `a`:
    // $80 - $01 = $7F sets V. H is not touched by a subtraction.
    SetFlag(kFlagV, ((a ^ b) & (a ^ result) & 0x80) != 0);
    // C is the borrow: $10 - $20 is negative as an int, so the result is $F0 with C set.
    SetFlag(kFlagC, difference < 0);
    return result;
  }
  uint16_t Add16(uint16_t a, uint16_t b) {
    const unsigned sum = a + b;
    const auto result = static_cast<uint16_t>(sum);
    SetNZ16(result);
    // The same rule as Add8 with bit 15 as the sign; H is left alone.
    SetFlag(kFlagV, ((a ^ result) & (b ^ result) & 0x8000) != 0);
    SetFlag(kFlagC, sum > 0xFFFF);
    return result;
  }
  uint16_t Subtract16(uint16_t a, uint16_t b) {
    const int difference = a - b;
    const auto result = static_cast<uint16_t>(difference);
    SetNZ16(result);
    // The overflow rule of Subtract8 on bit 15, with C again the borrow.
    SetFlag(kFlagV, ((a ^ b) & (a ^ result) & 0x8000) != 0);
    SetFlag(kFlagC, difference < 0);
    return result;
  }
  // Shifts and rotates: V = N xor C after the operation.
  uint8_t ShiftResult(uint8_t result, bool carry) {
    // N and Z must be set first, since V is worked out from the new N. Shifting $40 left gives $80
    // with C clear, so N and C differ and V is set.
    SetNZ8(result);
    SetFlag(kFlagC, carry);
    SetFlag(kFlagV, Flag(kFlagN) != carry);
    return result;
  }

  uint8_t ReadModifyWrite(Operation operation, uint8_t value);
  bool BranchTaken(Operation operation) const;
  void Branch(bool taken) {
    // The displacement is fetched even when the branch is not taken, otherwise PC would stay on it
    // and run it as an opcode. It counts from the byte after it: $FC is -4, which takes a
    // four-byte BRSET back to its own start.
    const auto offset = static_cast<int8_t>(Fetch8());
    if (taken) r_.pc = static_cast<uint16_t>(r_.pc + offset);
  }
  // Pushes the whole register set in the interrupt order: PC, Y, X, A, B, CCR.
  void StackAll() {
    // RTI pulls these nine bytes in the reverse order, so a change here needs the matching change
    // there.
    Push16(r_.pc);
    Push16(r_.y);
    Push16(r_.x);
    Push8(r_.a);
    Push8(r_.b);
    Push8(r_.ccr);
  }
  void EnterVector(uint16_t vector) {
    // The caller must have stacked the registers by now. The bus translates the vector's address,
    // because in bootstrap mode the vectors are read from $BFC0-$BFFF.
    SetFlag(kFlagI, true);
    r_.pc = Read16(bus_.VectorAddress(vector));
  }
  // Writes a new CCR the way TAP and RTI do: X may be cleared but never set.
  void RestoreCcr(uint8_t value) {
    // X is dropped from the new value when it is clear now, so once a program has cleared it only
    // ResetCpu sets it again.
    if (!Flag(kFlagX)) value = static_cast<uint8_t>(value & ~kFlagX);
    r_.ccr = value;
  }
  void DecimalAdjust();
  void IntegerDivide();
  void FractionalDivide();
  unsigned Execute(const DecodeEntry& entry);

  Cpu& cpu_;
  BusType& bus_;
  Registers& r_;
};

// Returns the result of a one-operand operation on an accumulator or memory byte.
template <class BusType>
uint8_t Executor<BusType>::ReadModifyWrite(Operation operation, uint8_t value) {
  // The old C is what the rotates shift in: ROL of $80 with C set gives $01 and sets C again from
  // bit 7.
  const bool carry = Flag(kFlagC);
  switch (operation) {
    case Operation::ASL:
    case Operation::ASLA:
    case Operation::ASLB:
      return ShiftResult(static_cast<uint8_t>(value << 1), (value & 0x80) != 0);
    case Operation::ASR:
    case Operation::ASRA:
    case Operation::ASRB:
      // Bit 7 is kept as the sign, so $81 becomes $C0 with C set.
      return ShiftResult(static_cast<uint8_t>((value >> 1) | (value & 0x80)), (value & 1) != 0);
    case Operation::LSR:
    case Operation::LSRA:
    case Operation::LSRB:
      return ShiftResult(static_cast<uint8_t>(value >> 1), (value & 1) != 0);
    case Operation::ROL:
    case Operation::ROLA:
    case Operation::ROLB:
      return ShiftResult(static_cast<uint8_t>(value << 1 | (carry ? 1 : 0)), (value & 0x80) != 0);
    case Operation::ROR:
    case Operation::RORA:
    case Operation::RORB:
      return ShiftResult(static_cast<uint8_t>(value >> 1 | (carry ? 0x80 : 0)), (value & 1) != 0);
    case Operation::COM:
    case Operation::COMA:
    case Operation::COMB:
      SetFlag(kFlagC, true);
      return Logic8(static_cast<uint8_t>(~value));
    case Operation::NEG:
    case Operation::NEGA:
    case Operation::NEGB: {
      const auto result = static_cast<uint8_t>(-value);
      SetNZ8(result);
      // $80 is its own negative, the one case of signed overflow. C is set for every value but 0,
      // as for the subtraction 0 - value.
      SetFlag(kFlagV, result == 0x80);
      SetFlag(kFlagC, result != 0);
      return result;
    }
    case Operation::DEC:
    case Operation::DECA:
    case Operation::DECB:
      // V is decided on the old value, as only $80 overflows when it is decremented. C is left
      // alone, so a loop counter does not disturb the carry of a multi-byte addition.
      SetFlag(kFlagV, value == 0x80);
      SetNZ8(static_cast<uint8_t>(value - 1));
      return static_cast<uint8_t>(value - 1);
    case Operation::INC:
    case Operation::INCA:
    case Operation::INCB:
      SetFlag(kFlagV, value == 0x7F);
      SetNZ8(static_cast<uint8_t>(value + 1));
      return static_cast<uint8_t>(value + 1);
    case Operation::TST:
    case Operation::TSTA:
    case Operation::TSTB:
      SetFlag(kFlagC, false);
      // The value comes back unchanged; the callers for TST drop it and write nothing.
      return Logic8(value);
    default:  // CLR, CLRA, CLRB
      SetFlag(kFlagC, false);
      return Logic8(0);
  }
}

// Returns whether a conditional branch's condition holds on the current flags.
template <class BusType>
bool Executor<BusType>::BranchTaken(Operation operation) const {
  const bool n = Flag(kFlagN), z = Flag(kFlagZ), v = Flag(kFlagV), c = Flag(kFlagC);
  switch (operation) {
    case Operation::BRA:
      return true;
    case Operation::BRN:
      return false;
    case Operation::BHI:
      return !(c || z);
    case Operation::BLS:
      return c || z;
    case Operation::BCC:
      return !c;
    case Operation::BCS:
      return c;
    case Operation::BNE:
      return !z;
    case Operation::BEQ:
      return z;
    case Operation::BVC:
      return !v;
    case Operation::BVS:
      return v;
    case Operation::BPL:
      return !n;
    case Operation::BMI:
      return n;
    case Operation::BGE:
      // N alone misleads after an overflow: comparing $80 with $01 gives $7F, N clear and V set,
      // and N != V still says that -128 is less than 1.
      return n == v;
    case Operation::BLT:
      return n != v;
    case Operation::BGT:
      return !z && n == v;
    default:
      // The default stands for BLE, so a new branch operation needs its own case above.
      return z || n != v;  // BLE
  }
}

// Adjusts A to BCD after an addition; C may be set but is never cleared.
template <class BusType>
void Executor<BusType>::DecimalAdjust() {
  const unsigned low = r_.a & 0x0F, high = r_.a >> 4;
  unsigned correction = 0;
  bool carry = Flag(kFlagC);
  // A digit needs 6 more when it is above 9 or has carried out: $19 + $28 gives $41 with H set,
  // corrected to $47.
  if (Flag(kFlagH) || low > 9) correction |= 0x06;
  // The last condition covers a high digit of 9 that the low digit's correction would carry into.
  // $99 + $01 = $9A has digits 9 and A, so $66 is added and A becomes $00 with C set, meaning 100.
  if (carry || high > 9 || (high >= 9 && low > 9)) {
    correction |= 0x60;
    carry = true;
  }
  r_.a = static_cast<uint8_t>(r_.a + correction);
  SetNZ8(r_.a);
  SetFlag(kFlagC, carry);
}

// IDIV: X = D / X, D = remainder; a zero divisor sets C and gives X = $FFFF.
template <class BusType>
void Executor<BusType>::IntegerDivide() {
  SetFlag(kFlagV, false);
  // Handled first because the division below would be undefined in C++; D keeps the dividend in
  // this case.
  if (r_.x == 0) {
    r_.x = 0xFFFF;
    SetFlag(kFlagC, true);
    SetFlag(kFlagZ, false);
    return;
  }
  // D and X are both inputs and outputs. Dividend and quotient are held in locals because SetD
  // overwrites the dividend, and X has to stay the divisor until the remainder is taken. D=7 and
  // X=2 end as X=3 and D=1.
  const uint16_t dividend = r_.D();
  const auto quotient = static_cast<uint16_t>(dividend / r_.x);
  r_.SetD(static_cast<uint16_t>(dividend % r_.x));
  r_.x = quotient;
  SetFlag(kFlagZ, quotient == 0);
  SetFlag(kFlagC, false);
}

// FDIV: X = (D << 16) / X for D < X, D = remainder; X <= D sets V, X = 0 sets C, and
// both give X = $FFFF.
template <class BusType>
void Executor<BusType>::FractionalDivide() {
  const uint16_t dividend = r_.D();
  // Both flags must come from the divisor, so they are set before X is replaced. X = 0 also
  // satisfies X <= D and therefore sets V along with C, and it takes the early return below.
  SetFlag(kFlagC, r_.x == 0);
  SetFlag(kFlagV, r_.x <= dividend);
  if (r_.x <= dividend) {
    r_.x = 0xFFFF;
    SetFlag(kFlagZ, false);
    return;
  }
  // D < X holds here, which keeps the quotient within 16 bits: D=1 and X=2 give $10000 / 2 =
  // $8000, the fraction one half. D equal to X would need $10000.
  const uint32_t numerator = static_cast<uint32_t>(dividend) << 16;
  const auto quotient = static_cast<uint16_t>(numerator / r_.x);
  r_.SetD(static_cast<uint16_t>(numerator % r_.x));
  r_.x = quotient;
  SetFlag(kFlagZ, quotient == 0);
}

// Runs one decoded instruction whose operand bytes follow r_.pc; returns its E cycles.
template <class BusType>
unsigned Executor<BusType>::Execute(const DecodeEntry& entry) {
  const OperandMode mode = entry.mode;
  const Operation operation = entry.operation;
  switch (operation) {
    case Operation::kIllegal:
      // StepOnce traps illegal opcodes before calling here; the case only completes the switch.
      break;
    // Accumulator arithmetic and logic.
    case Operation::ADDA:
      // Operand8 changes no register but PC, so it does not matter in which order C++ evaluates
      // the arguments here and in the cases below.
      r_.a = Add8(r_.a, Operand8(mode), false);
      break;
    case Operation::ADDB:
      r_.b = Add8(r_.b, Operand8(mode), false);
      break;
    case Operation::ADCA:
      r_.a = Add8(r_.a, Operand8(mode), Flag(kFlagC));
      break;
    case Operation::ADCB:
      r_.b = Add8(r_.b, Operand8(mode), Flag(kFlagC));
      break;
    case Operation::ABA:
      r_.a = Add8(r_.a, r_.b, false);
      break;
    case Operation::SUBA:
      r_.a = Subtract8(r_.a, Operand8(mode), false);
      break;
    case Operation::SUBB:
      r_.b = Subtract8(r_.b, Operand8(mode), false);
      break;
    case Operation::SBCA:
      r_.a = Subtract8(r_.a, Operand8(mode), Flag(kFlagC));
      break;
    case Operation::SBCB:
      r_.b = Subtract8(r_.b, Operand8(mode), Flag(kFlagC));
      break;
    case Operation::SBA:
      r_.a = Subtract8(r_.a, r_.b, false);
      break;
    case Operation::CMPA:
      // Compares are subtractions whose result is dropped, leaving only the flags; BITA and BITB
      // do the same with AND.
      Subtract8(r_.a, Operand8(mode), false);
      break;
    case Operation::CMPB:
      Subtract8(r_.b, Operand8(mode), false);
      break;
    case Operation::CBA:
      Subtract8(r_.a, r_.b, false);
      break;
    case Operation::ANDA:
      r_.a = Logic8(r_.a & Operand8(mode));
      break;
    case Operation::ANDB:
      r_.b = Logic8(r_.b & Operand8(mode));
      break;
    case Operation::ORAA:
      r_.a = Logic8(r_.a | Operand8(mode));
      break;
    case Operation::ORAB:
      r_.b = Logic8(r_.b | Operand8(mode));
      break;
    case Operation::EORA:
      r_.a = Logic8(r_.a ^ Operand8(mode));
      break;
    case Operation::EORB:
      r_.b = Logic8(r_.b ^ Operand8(mode));
      break;
    case Operation::BITA:
      Logic8(r_.a & Operand8(mode));
      break;
    case Operation::BITB:
      Logic8(r_.b & Operand8(mode));
      break;
    case Operation::LDAA:
      r_.a = Logic8(Operand8(mode));
      break;
    case Operation::LDAB:
      r_.b = Logic8(Operand8(mode));
      break;
    case Operation::STAA:
      bus_.Write(Address(mode), Logic8(r_.a));
      break;
    case Operation::STAB:
      bus_.Write(Address(mode), Logic8(r_.b));
      break;
    case Operation::TAB:
      r_.b = Logic8(r_.a);
      break;
    case Operation::TBA:
      r_.a = Logic8(r_.b);
      break;
    case Operation::DAA:
      DecimalAdjust();
      break;
    case Operation::MUL:
      r_.SetD(static_cast<uint16_t>(r_.a * r_.b));
      // C takes bit 7 of the low byte, which SetD has just put in B, so that a following ADCA #0
      // rounds the high byte: $10 * $18 = $0180 sets C and A goes from $01 to $02. The other flags
      // stay.
      SetFlag(kFlagC, (r_.b & 0x80) != 0);
      break;
    case Operation::IDIV:
      IntegerDivide();
      break;
    case Operation::FDIV:
      FractionalDivide();
      break;

    // One-operand operations on A, B or memory.
    case Operation::ASLA:
    case Operation::ASRA:
    case Operation::LSRA:
    case Operation::ROLA:
    case Operation::RORA:
    case Operation::COMA:
    case Operation::NEGA:
    case Operation::DECA:
    case Operation::INCA:
    case Operation::CLRA:
      r_.a = ReadModifyWrite(operation, r_.a);
      break;
    case Operation::TSTA:
      ReadModifyWrite(operation, r_.a);
      break;
    case Operation::ASLB:
    case Operation::ASRB:
    case Operation::LSRB:
    case Operation::ROLB:
    case Operation::RORB:
    case Operation::COMB:
    case Operation::NEGB:
    case Operation::DECB:
    case Operation::INCB:
    case Operation::CLRB:
      r_.b = ReadModifyWrite(operation, r_.b);
      break;
    case Operation::TSTB:
      ReadModifyWrite(operation, r_.b);
      break;
    case Operation::ASL:
    case Operation::ASR:
    case Operation::LSR:
    case Operation::ROL:
    case Operation::ROR:
    case Operation::COM:
    case Operation::NEG:
    case Operation::DEC:
    case Operation::INC:
    case Operation::CLR: {
      // The address is worked out once and kept, as a second call to Address would fetch the next
      // instruction's bytes. Every operation of this group reads the location before writing it,
      // CLR included, which matters for registers with read side effects.
      const uint16_t address = Address(mode);
      bus_.Write(address, ReadModifyWrite(operation, bus_.Read(address)));
      break;
    }
    case Operation::TST:
      ReadModifyWrite(operation, bus_.Read(Address(mode)));
      break;

    // Double accumulator and index registers.
    case Operation::ADDD:
      r_.SetD(Add16(r_.D(), Operand16(mode)));
      break;
    case Operation::SUBD:
      r_.SetD(Subtract16(r_.D(), Operand16(mode)));
      break;
    case Operation::CPD:
      Subtract16(r_.D(), Operand16(mode));
      break;
    case Operation::CPX:
      // The full 16-bit subtraction sets N, Z, V and C, so every conditional branch can follow it.
      Subtract16(r_.x, Operand16(mode));
      break;
    case Operation::CPY:
      Subtract16(r_.y, Operand16(mode));
      break;
    case Operation::LDD:
      r_.SetD(Logic16(Operand16(mode)));
      break;
    case Operation::LDX:
      r_.x = Logic16(Operand16(mode));
      break;
    case Operation::LDY:
      r_.y = Logic16(Operand16(mode));
      break;
    case Operation::LDS:
      r_.sp = Logic16(Operand16(mode));
      break;
    case Operation::STD:
      Write16(Address(mode), Logic16(r_.D()));
      break;
    case Operation::STX:
      Write16(Address(mode), Logic16(r_.x));
      break;
    case Operation::STY:
      Write16(Address(mode), Logic16(r_.y));
      break;
    case Operation::STS:
      Write16(Address(mode), Logic16(r_.sp));
      break;
    case Operation::ASLD: {
      const uint16_t d = r_.D();
      const auto result = static_cast<uint16_t>(d << 1);
      r_.SetD(result);
      SetNZ16(result);
      SetFlag(kFlagC, (d & 0x8000) != 0);
      // V is computed from the N and C of the two lines above, so it must come after them.
      SetFlag(kFlagV, Flag(kFlagN) != Flag(kFlagC));
      break;
    }
    case Operation::LSRD: {
      const uint16_t d = r_.D();
      r_.SetD(static_cast<uint16_t>(d >> 1));
      SetNZ16(static_cast<uint16_t>(d >> 1));
      SetFlag(kFlagC, (d & 1) != 0);
      // N is 0 after a right shift that brings in a zero, so N xor C is simply C.
      SetFlag(kFlagV, (d & 1) != 0);
      break;
    }
    case Operation::ABX:
      // B is added as an unsigned number, 0 to 255, and no flag changes.
      r_.x = static_cast<uint16_t>(r_.x + r_.b);
      break;
    case Operation::ABY:
      r_.y = static_cast<uint16_t>(r_.y + r_.b);
      break;
    case Operation::INX:
      r_.x++;
      // Only Z is touched, so a loop can count with an index register while N, V and C carry
      // something else. The same holds for DEX, INY and DEY.
      SetFlag(kFlagZ, r_.x == 0);
      break;
    case Operation::DEX:
      r_.x--;
      SetFlag(kFlagZ, r_.x == 0);
      break;
    case Operation::INY:
      r_.y++;
      SetFlag(kFlagZ, r_.y == 0);
      break;
    case Operation::DEY:
      r_.y--;
      SetFlag(kFlagZ, r_.y == 0);
      break;
    case Operation::INS:
      r_.sp++;
      break;
    case Operation::DES:
      r_.sp--;
      break;
    case Operation::TSX:
      // The +1 makes X point at the last byte pushed instead of the free byte below it: SP=$00FD
      // gives X=$00FE. TXS and TYS take the 1 off again.
      r_.x = static_cast<uint16_t>(r_.sp + 1);
      break;
    case Operation::TSY:
      r_.y = static_cast<uint16_t>(r_.sp + 1);
      break;
    case Operation::TXS:
      r_.sp = static_cast<uint16_t>(r_.x - 1);
      break;
    case Operation::TYS:
      r_.sp = static_cast<uint16_t>(r_.y - 1);
      break;
    case Operation::XGDX: {
      // The old D is held aside because SetD overwrites it; no flag changes in an exchange.
      const uint16_t d = r_.D();
      r_.SetD(r_.x);
      r_.x = d;
      break;
    }
    case Operation::XGDY: {
      const uint16_t d = r_.D();
      r_.SetD(r_.y);
      r_.y = d;
      break;
    }

    // Stack.
    case Operation::PSHA:
      Push8(r_.a);
      break;
    case Operation::PSHB:
      Push8(r_.b);
      break;
    case Operation::PSHX:
      Push16(r_.x);
      break;
    case Operation::PSHY:
      Push16(r_.y);
      break;
    case Operation::PULA:
      r_.a = Pull8();
      break;
    case Operation::PULB:
      r_.b = Pull8();
      break;
    case Operation::PULX:
      r_.x = Pull16();
      break;
    case Operation::PULY:
      r_.y = Pull16();
      break;

    // Condition codes.
    case Operation::CLC:
      SetFlag(kFlagC, false);
      break;
    case Operation::SEC:
      SetFlag(kFlagC, true);
      break;
    case Operation::CLI:
      SetFlag(kFlagI, false);
      break;
    case Operation::SEI:
      SetFlag(kFlagI, true);
      break;
    case Operation::CLV:
      SetFlag(kFlagV, false);
      break;
    case Operation::SEV:
      SetFlag(kFlagV, true);
      break;
    case Operation::TAP:
      RestoreCcr(r_.a);
      break;
    case Operation::TPA:
      r_.a = r_.ccr;
      break;
    case Operation::NOP:
      break;

    // Bit manipulation: address, then mask (then displacement for the branches).
    case Operation::BSET:
    case Operation::BCLR: {
      // Locals fix the fetch order, address byte before mask byte. With X=$1000, the bytes $1C $28
      // $20 set bit 5 at $1028.
      const uint16_t address = Address(mode);
      const uint8_t mask = Fetch8();
      const uint8_t value = bus_.Read(address);
      bus_.Write(address,
                 Logic8(operation == Operation::BSET ? static_cast<uint8_t>(value | mask)
                                                     : static_cast<uint8_t>(value & ~mask)));
      break;
    }
    case Operation::BRSET:
    case Operation::BRCLR: {
      const uint16_t address = Address(mode);
      const uint8_t mask = Fetch8();
      const uint8_t value = bus_.Read(address);
      // BRSET needs every mask bit to be 1 and BRCLR needs every one to be 0, so a mask of 0
      // satisfies both. Branch fetches the displacement, the last byte of the instruction, and no
      // flag is changed.
      Branch(operation == Operation::BRSET ? (~value & mask) == 0 : (value & mask) == 0);
      break;
    }

    // Flow of control.
    case Operation::BRA:
    case Operation::BRN:
    case Operation::BHI:
    case Operation::BLS:
    case Operation::BCC:
    case Operation::BCS:
    case Operation::BNE:
    case Operation::BEQ:
    case Operation::BVC:
    case Operation::BVS:
    case Operation::BPL:
    case Operation::BMI:
    case Operation::BGE:
    case Operation::BLT:
    case Operation::BGT:
    case Operation::BLE:
      Branch(BranchTaken(operation));
      break;
    case Operation::BSR: {
      // The displacement has to be fetched before the push, so that the stacked PC is the address
      // of the next instruction, where RTS returns to.
      const auto offset = static_cast<int8_t>(Fetch8());
      Push16(r_.pc);
      r_.pc = static_cast<uint16_t>(r_.pc + offset);
      break;
    }
    case Operation::JMP:
      r_.pc = Address(mode);
      break;
    case Operation::JSR: {
      // The operand is fetched before the push for the same reason as in BSR; for an indexed mode
      // this also settles the target before the stack changes.
      const uint16_t target = Address(mode);
      Push16(r_.pc);
      r_.pc = target;
      break;
    }
    case Operation::RTS:
      r_.pc = Pull16();
      break;
    case Operation::RTI: {
      RestoreCcr(Pull8());
      r_.b = Pull8();
      r_.a = Pull8();
      r_.x = Pull16();
      r_.y = Pull16();
      r_.pc = Pull16();
      break;
    }
    case Operation::SWI:
      // The opcode has been fetched already, so the stacked PC is the next instruction and RTI
      // continues after the SWI.
      StackAll();
      EnterVector(kVectorSwi);
      break;
    case Operation::WAI:
      // The registers are stacked now, not when the interrupt comes, which is why StepOn wakes the
      // CPU through LeaveWait; TakeInterrupt would stack them a second time.
      StackAll();
      cpu_.state = CpuState::kWaiting;
      break;
    case Operation::STOP:
      // With S set STOP is disabled and acts as a NOP.
      if (!Flag(kFlagS)) cpu_.state = CpuState::kStopped;
      break;
  }
  // The count is fixed per opcode; a branch costs the same whether it is taken or not.
  return entry.cycles;
}

// Fetches, decodes and runs one instruction, or takes an illegal-opcode trap.
template <class BusType>
unsigned Executor<BusType>::StepOnce() {
  const uint16_t start = r_.pc;
  const uint8_t first = Fetch8();
  // A prebyte selects another opcode page and the opcode proper follows it: $18 $CE is LDY, while
  // $CE alone is LDX. Without a prebyte the first byte is already the opcode.
  const OpcodePage page = PageOfPrebyte(first);
  const DecodeEntry& entry =
      page == OpcodePage::kPage1 ? Decode(page, first) : Decode(page, Fetch8());
  if (entry.operation == Operation::kIllegal) {
    // The stacked PC is the address of the opcode, or of its prebyte.
    r_.pc = start;
    // An RTI from the trap handler comes back to the same illegal opcode unless the handler
    // changes the stacked PC.
    StackAll();
    EnterVector(kVectorIllegalOpcode);
    ++cpu_.illegal_traps;
    return kIllegalOpcodeCycles;
  }
  return Execute(entry);
}

}  // namespace

// Loads PC from the reset vector; the CCR comes out of reset with S, X and I set.
void ResetCpu(Cpu& cpu, Bus& bus) {
  // The other registers and the cycle and instruction counters keep their values. Setting the
  // state here is what brings a stopped CPU back to life.
  cpu.state = CpuState::kRunning;
  cpu.regs.ccr = kFlagS | kFlagX | kFlagI;
  const uint16_t vector = bus.VectorAddress(kVectorReset);
  cpu.regs.pc =
      static_cast<uint16_t>(bus.Read(vector) << 8 | bus.Read(static_cast<uint16_t>(vector + 1)));
}

// Runs one instruction, takes one interrupt or idles; returns the E cycles used.
template <class BusType>
static unsigned StepOn(Cpu& cpu, BusType& bus) {
  // Time passes even while the CPU sleeps; otherwise the cycle count would never reach the
  // peripheral event that ends a WAI.
  unsigned cycles = kIdleStepCycles;
  Executor<BusType> executor(cpu, bus);
  const bool masked = (cpu.regs.ccr & kFlagI) != 0;
  const uint16_t interrupt = masked ? 0 : bus.PendingInterrupt();
  if (cpu.state == CpuState::kStopped) {
    // Nothing on this board can wake a stopped CPU except a reset.
  } else if (cpu.state == CpuState::kWaiting) {
    // Waking costs only the idle step, since WAI has already done the stacking. The handler's
    // first instruction runs in the next step.
    if (interrupt != 0) {
      cpu.state = CpuState::kRunning;
      executor.LeaveWait(interrupt);
    }
  } else if (interrupt != 0) {
    // Taking an interrupt is a step of its own: no instruction runs and the instruction count
    // stays as it is.
    executor.TakeInterrupt(interrupt);
    cycles = kInterruptCycles;
  } else {
    cycles = executor.StepOnce();
    ++cpu.instructions;
  }
  cpu.cycles += cycles;
  return cycles;
}

unsigned Step(Cpu& cpu, Bus& bus) {
  // The general version for anything that implements Bus, through virtual calls.
  return StepOn(cpu, bus);
}

unsigned Step(Cpu& cpu, Board& board) {
  // A call with a Board picks this overload as the closer match. Board is final, so the compiler
  // can bind Read and Write directly and inline the RAM path.
  return StepOn(cpu, board);
}

}  // namespace morva::sim
