// Memory map, register block and the peripherals' clock.
#include "board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace morva::sim {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr uint64_t kNoEvent = std::numeric_limits<uint64_t>::max();

// Returns the first whole E cycle at or after simulated time t.
uint64_t CycleAtOrAfter(double t) {
  if (!(t < 1.8e19)) return kNoEvent;
  return t <= 0 ? 0 : static_cast<uint64_t>(std::ceil(t));
}

// Register offsets the board handles itself (the timer and SCI ranges go to them).
constexpr unsigned kPortD = 0x08;
constexpr unsigned kSpcr = 0x28;
constexpr unsigned kBprot = 0x35;
constexpr unsigned kOption = 0x39;
constexpr unsigned kPprog = 0x3B;
constexpr unsigned kHprio = 0x3C;
constexpr unsigned kInit = 0x3D;
constexpr unsigned kConfig = 0x3F;
constexpr unsigned kSciFirst = 0x2B;
constexpr unsigned kSciLast = 0x2F;
constexpr unsigned kTimerFirst = 0x0B;
constexpr unsigned kTimerLast = 0x27;

// Names of the registers kept as plain storage, for the log; empty for reserved ones.
constexpr const char* kStorageNames[kRegisterCount] = {
    "PORTA", "", "PIOC",   "PORTC",  "PORTB", "PORTCL", "",     "DDRC",  "PORTD", "DDRD", "PORTE",
    "",      "", "",       "",       "",      "",       "",     "",      "",      "",     "",
    "",      "", "",       "",       "",      "",       "",     "",      "",      "",     "",
    "",      "", "",       "",       "",      "",       "",     "SPCR",  "SPSR",  "SPDR", "",
    "",      "", "",       "",       "ADCTL", "ADR1",   "ADR2", "ADR3",  "ADR4",  "",     "",
    "",      "", "OPTION", "COPRST", "",      "",       "",     "TEST1", ""};

// Returns whether an address lies in the register block.
constexpr bool IsRegister(uint16_t address) {
  return static_cast<uint16_t>(address - kRegisterBase) < kRegisterCount;
}

}  // namespace

Board::Board(const BoardOptions& options)
    : options_(options), boot_rom_(BuildBootRom(options.part)), eeprom_(options.part) {
  eeprom_.set_program_threshold(options.program_threshold);
  sci_.SetObserver(this);
  if (options.reset_on_break) sci_.rx_line().SetLongSpaceLength(options.long_space_cycles);
  Reset(BoardMode::kBootstrap, "power on");
  resets_ = 0;  // the count starts with the first reset a user of the board asks for
}

// Resets the registers and peripherals, latches CONFIG and loads the reset vector.
void Board::Reset(BoardMode mode, const char* reason) {
  mode_ = mode;
  reset_cycle_ = cpu_.cycles;
  ++resets_;
  const double now = static_cast<double>(cpu_.cycles);
  registers_.fill(0);
  registers_[kOption] = 0x10;
  registers_[kHprio] = mode == BoardMode::kBootstrap ? 0xC5 : 0x05;
  registers_[kInit] = 0x01;
  registers_[kPortD] = 0x3F;
  sci_.Reset(now);
  timer_.Reset(cpu_.cycles);
  eeprom_.Reset(cpu_.cycles);
  next_event_ = 0;
  ++advances_;
  ResetCpu(cpu_, *this);
  if (observer_ != nullptr) observer_->OnReset(reason);
}

// Runs one CPU step and, when one is due, the peripherals after it; returns its E cycles.
unsigned Board::StepInstruction() {
  const unsigned cycles = Step(cpu_, *this);
  if (cpu_.cycles >= next_event_) AdvancePeripherals();
  return cycles;
}

// Steps until the cycle counter reaches `target`, counting the passes of a loop that
// only waits instead of executing them.
void Board::RunUntil(uint64_t target) {
  // Memory or registers may have been changed from outside since the last call.
  loop_.valid = false;
  waiting_ = false;
  while (cpu_.cycles < target) {
    const uint16_t pc = cpu_.regs.pc;
    StepInstruction();
    if (cpu_.regs.pc <= pc || cpu_.state == CpuState::kWaiting) SkipRepeatingLoop(pc, target);
  }
}

// Called after a jump backwards (or to itself) and while in WAI. When the CPU arrives
// where the last such jump took it, with the same registers and nothing changed in
// between, every further pass is the same until a peripheral event: those passes are
// added to the counters at once, up to the last one before the event or `target`.
void Board::SkipRepeatingLoop(uint16_t pc_before, uint64_t target) {
  const uint64_t limit = std::min(target, NextPeripheralEvent());
  if (cpu_.state == CpuState::kWaiting) {
    // An interrupt already pending is taken by the next step.
    const bool masked = (cpu_.regs.ccr & kFlagI) != 0;
    waiting_ = masked || PendingInterrupt() == 0;
    if (waiting_ && cpu_.cycles + kIdleStepCycles < limit) {
      cpu_.cycles += (limit - 1 - cpu_.cycles) / kIdleStepCycles * kIdleStepCycles;
    }
    return;
  }
  const uint64_t changes = StateChanges();
  const uint16_t pc = cpu_.regs.pc;
  if (cpu_.state != CpuState::kRunning || pc > pc_before) {
    loop_.valid = false;
    waiting_ = false;
    return;
  }
  if (loop_.valid && loop_.pc == pc && loop_.changes == changes && loop_.registers == cpu_.regs &&
      cpu_.cycles > loop_.cycles) {
    const uint64_t period = cpu_.cycles - loop_.cycles;
    const uint64_t instructions = cpu_.instructions - loop_.instructions;
    if (cpu_.cycles + period < limit) {
      const uint64_t passes = (limit - 1 - cpu_.cycles) / period;
      cpu_.cycles += passes * period;
      cpu_.instructions += passes * instructions;
    }
    waiting_ = true;
  } else {
    waiting_ = false;
  }
  loop_ = LoopPass{true, pc, cpu_.regs, cpu_.cycles, cpu_.instructions, changes};
}

// Returns whether the last pass of the CPU's loop proved it only waits.
bool Board::Waiting() const {
  if (cpu_.state == CpuState::kWaiting) return waiting_;
  return waiting_ && loop_.valid && loop_.changes == StateChanges() && loop_.pc == cpu_.regs.pc;
}

// Returns the cycle the peripherals next need the CPU's time at.
uint64_t Board::NextPeripheralEvent() const {
  return next_event_ != 0 ? next_event_ : ComputeNextEvent();
}

// Works out when the timer, the SCI, the host's receiver and the reset circuit next
// have something to do.
uint64_t Board::ComputeNextEvent() const {
  const auto now_time = static_cast<double>(cpu_.cycles);
  uint64_t next = timer_.NextInterruptEvent(cpu_.cycles);
  next = std::min(next, CycleAtOrAfter(sci_.NextEvent(now_time)));
  if (!sci_.tx_line().Empty()) next = std::min(next, CycleAtOrAfter(next_host_check_));
  if (options_.reset_on_break) {
    if (auto space = sci_.rx_line().NextLongSpaceEnd()) {
      next = std::min(next, CycleAtOrAfter(*space));
    }
  }
  return std::max(next, cpu_.cycles + 1);
}

// Moves timer, SCI, the host's receiver and the reset circuit on to the CPU's time.
void Board::AdvancePeripherals() {
  const uint64_t now = cpu_.cycles;
  const auto now_time = static_cast<double>(now);
  ++advances_;
  timer_.Advance(now);
  sci_.Advance(now_time);
  SerialLine& tx = sci_.tx_line();
  if (now_time >= next_host_check_ && !tx.Empty()) {
    const double bit = host_bit_time_ > 0 ? host_bit_time_ : sci_.BitTime();
    while (auto character = host_receiver_.Receive(tx, now_time, bit)) {
      if (observer_ != nullptr) observer_->OnHostReceive(*character, bit);
      if (host_receiver_callback_) host_receiver_callback_(*character);
    }
    const std::optional<double> edge = tx.NextFallingEdge(host_receiver_.HuntFrom());
    next_host_check_ = edge ? *edge + 9.5 * bit : kNever;
    tx.DropBefore(host_receiver_.HuntFrom() - 20 * bit);
    if (!edge) tx.DropAllButLast();
  }
  if (options_.reset_on_break) {
    if (sci_.rx_line().TakeLongSpace(now_time)) Reset(BoardMode::kBootstrap, "break");
  }
  next_event_ = ComputeNextEvent();
}

// Queues the host's bytes on RxD, back to back from now, at the host's bit time.
void Board::HostSend(const uint8_t* bytes, size_t count, double bit_time) {
  const auto now = static_cast<double>(cpu_.cycles);
  SerialLine& rx = sci_.rx_line();
  for (size_t i = 0; i < count; ++i) {
    const double start = rx.End() > now ? rx.End() : now;
    rx.SendCharacter(now, bit_time, bytes[i]);
    if (observer_ != nullptr) observer_->OnHostTransmit(bytes[i], start, bit_time);
  }
  sci_.RxLineChanged();
  next_event_ = 0;
}

// Holds RxD low for `cycles` E cycles from now (or after what is queued).
void Board::HostSendBreak(double cycles) {
  sci_.rx_line().SendBreak(static_cast<double>(cpu_.cycles), cycles / 10, 10);
  sci_.RxLineChanged();
  next_event_ = 0;
}

// Sets the rate the host's receiver samples TxD at; a change is applied at once.
void Board::SetHostReceiveBitTime(double bit_time) {
  if (bit_time != host_bit_time_) {
    next_host_check_ = 0;
    next_event_ = 0;
  }
  host_bit_time_ = bit_time;
}

// A new frame on TxD: the host's receiver has something to look at.
void Board::OnSciTransmit(uint8_t value, bool is_break, double time) {
  next_host_check_ = 0;
  next_event_ = 0;
  if (observer_ != nullptr) observer_->OnSciTransmit(value, is_break, time);
}

// Passes a received character on to the trace.
void Board::OnSciReceive(const ReceivedCharacter& character, bool stored) {
  if (observer_ != nullptr) observer_->OnSciReceive(character, stored);
}

// Bootstrap mode takes the boot ROM's vectors at $BFC0-$BFFF instead of $FFC0-$FFFF.
uint16_t Board::VectorAddress(uint16_t vector) {
  return mode_ == BoardMode::kBootstrap ? static_cast<uint16_t>(vector - 0x4000) : vector;
}

// Returns the highest-priority pending interrupt's vector: timer sources outrank the SCI.
uint16_t Board::PendingInterrupt() {
  const uint16_t timer = timer_.PendingVector();
  if (timer != 0) return timer;
  if (sci_.InterruptPending(static_cast<double>(cpu_.cycles))) return kVectorSci;
  return 0;
}

// Returns whether time-protected bits may change: in special modes always, else for
// the first 64 E cycles after reset.
bool Board::ProtectedWritable() const {
  return mode_ == BoardMode::kBootstrap || cpu_.cycles - reset_cycle_ < kProtectedWindowCycles;
}

inline Board::Area Board::AreaAt(uint16_t address, Viewer viewer) const {
  return address < kRamSize ? Area::kRam : AreaAboveRam(address, viewer);
}

inline Board::Area Board::AreaAboveRam(uint16_t address, Viewer viewer) const {
  if (IsRegister(address)) return Area::kRegisters;
  if (viewer == Viewer::kCpu ? eeprom_.Maps(address) : eeprom_.Places(address)) {
    return Area::kEeprom;
  }
  if (mode_ == BoardMode::kBootstrap && address >= kBootRomStart &&
      address < kBootRomStart + kBootRomSize) {
    return Area::kBootRom;
  }
  return Area::kNothing;
}

// Reads the memory map above RAM as the CPU does; where nothing answers it reads $00.
uint8_t Board::ReadOutsideRam(uint16_t address) {
  const Area area = AreaAboveRam(address, Viewer::kCpu);
  if (area == Area::kRegisters) return ReadRegister(address - kRegisterBase);
  if (area == Area::kEeprom) return eeprom_.Read(address);
  return ReadMemory(area, address);
}

// RAM, the boot ROM and the unused addresses ($00) read the same for the CPU and a dump.
uint8_t Board::ReadMemory(Area area, uint16_t address) const {
  if (area == Area::kRam) return ram_[address];
  if (area == Area::kBootRom) return boot_rom_[address - kBootRomStart];
  return 0x00;
}

// Writes the memory map above RAM; EEPROM writes only latch data for programming.
void Board::WriteOutsideRam(uint16_t address, uint8_t value) {
  switch (AreaAboveRam(address, Viewer::kCpu)) {
    case Area::kRam:
      ram_[address] = value;
      return;
    case Area::kRegisters:
      WriteRegister(address - kRegisterBase, value);
      return;
    case Area::kEeprom:
      eeprom_.WriteCell(address, value);
      return;
    case Area::kBootRom:
    case Area::kNothing:
      return;
  }
}

// Reads a register of the block at $1000.
uint8_t Board::ReadRegister(unsigned offset) {
  const auto now = static_cast<double>(cpu_.cycles);
  if (offset >= kSciFirst && offset <= kSciLast) {
    const uint8_t value = sci_.Read(offset - kSciFirst, now);
    // A status read moves the SCI on; what it started may be due before the next event.
    next_event_ = std::min(next_event_, CycleAtOrAfter(sci_.NextEvent(now)));
    return value;
  }
  if (offset >= kTimerFirst && offset <= kTimerLast) {
    ++volatile_reads_;
    return timer_.Read(offset, cpu_.cycles);
  }
  switch (offset) {
    case kPortD: {
      ++volatile_reads_;
      // PD0 is RxD and PD1 TxD: the pins show the wire levels.
      uint8_t value = registers_[kPortD] & 0x3C;
      if (sci_.rx_line().Level(now)) value |= 0x01;
      if (sci_.TxdLevel(now)) value |= 0x02;
      return value;
    }
    case kBprot:
    case kPprog:
    case kConfig:
      return EepromRegister(offset);
    case kHprio:
    case kInit:
      return registers_[offset];
    default:
      NoteUnmodelledRegister(offset);
      return registers_[offset];
  }
}

// Writes a register of the block at $1000.
void Board::WriteRegister(unsigned offset, uint8_t value) {
  const auto now = static_cast<double>(cpu_.cycles);
  next_event_ = 0;
  if (offset >= kSciFirst && offset <= kSciLast) {
    sci_.Write(offset - kSciFirst, value, now);
    return;
  }
  if (offset >= kTimerFirst && offset <= kTimerLast) {
    timer_.Write(offset, value, cpu_.cycles, ProtectedWritable());
    return;
  }
  switch (offset) {
    case kBprot:
      eeprom_.WriteBprot(value, ProtectedWritable());
      return;
    case kPprog:
      if (eeprom_.WritePprog(value, cpu_.cycles, mode_ == BoardMode::kBootstrap) &&
          observer_ != nullptr) {
        observer_->OnEepromChanged();
      }
      return;
    case kConfig:
      eeprom_.WriteCell(kConfigAddress, value);
      return;
    case kInit:
      if (value != registers_[kInit]) Log("INIT remapping is not simulated; RAM stays at $0000");
      registers_[kInit] = value;
      return;
    case kHprio:
      registers_[kHprio] = static_cast<uint8_t>((registers_[kHprio] & 0xE0) | (value & 0x1F));
      return;
    default:
      NoteUnmodelledRegister(offset);
      registers_[offset] = value;
      return;
  }
}

// Logs the first access to a register the simulator only stores.
void Board::NoteUnmodelledRegister(unsigned offset) {
  // The boot ROM sets SPCR's wire-or bit; storing it is all the board needs.
  if (logged_[offset] || offset == kOption || offset == kPortD || offset == kSpcr) return;
  logged_[offset] = true;
  char message[96];
  const char* name = kStorageNames[offset];
  std::snprintf(message, sizeof message, "register $%04X%s%s%s is not simulated (stored only)",
                kRegisterBase + offset, name[0] != '\0' ? " (" : " (reserved", name, ")");
  Log(message);
}

// Hands a message to the observer's log.
void Board::Log(const std::string& message) {
  if (observer_ != nullptr) observer_->OnLog(message);
}

// Returns what a dump shows at `address`, without side effects.
uint8_t Board::Peek(uint16_t address) const {
  const Area area = AreaAt(address, Viewer::kProgrammer);
  if (area == Area::kRegisters) return PeekRegister(address - kRegisterBase);
  if (area == Area::kEeprom) return eeprom_.cells()[address - eeprom_.Base()];
  return ReadMemory(area, address);
}

// BPROT, PPROG and CONFIG show the EEPROM's state, the same to a read and a dump.
uint8_t Board::EepromRegister(unsigned offset) const {
  if (offset == kBprot) return eeprom_.bprot();
  if (offset == kPprog) return eeprom_.pprog();
  return eeprom_.config_latched();
}

// What a dump shows of a register: the value a read would give, without moving the SCI.
uint8_t Board::PeekRegister(unsigned offset) const {
  if (offset >= kSciFirst && offset <= kSciLast) {
    return sci_.Peek(offset - kSciFirst, static_cast<double>(cpu_.cycles));
  }
  if (offset >= kTimerFirst && offset <= kTimerLast) return timer_.Read(offset, cpu_.cycles);
  switch (offset) {
    case kBprot:
    case kPprog:
    case kConfig:
      return EepromRegister(offset);
    default:
      return registers_[offset];
  }
}

// Stores a byte as a programmer would; false when nothing is at the address.
bool Board::Poke(uint16_t address, uint8_t value) {
  ++writes_;
  switch (AreaAt(address, Viewer::kProgrammer)) {
    case Area::kRam:
      ram_[address] = value;
      return true;
    case Area::kRegisters:
      WriteRegister(address - kRegisterBase, value);
      return true;
    case Area::kEeprom:
      eeprom_.cells()[address - eeprom_.Base()] = value;
      return true;
    case Area::kBootRom:
    case Area::kNothing:
      return false;
  }
  return false;
}

}  // namespace morva::sim
