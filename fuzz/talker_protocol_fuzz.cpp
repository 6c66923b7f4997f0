// Plays an arbitrary board at the far end of the serial line: every byte the PC sends is
// answered as the fuzzer's bytes say (echoed or not, followed by any bytes at all,
// silence, or a fault: late, garbled or lost bytes, a line that breaks off and opens
// again or not), while the PC side runs link set-up, Execute instruction, the memory dump,
// Load routine, the EEPROM download and single steps of a small program. Nothing may
// crash, hang or write outside the link's buffers, whatever the board answers.
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/assembler.h"
#include "debugger/debugger.h"
#include "debugger/target_step_talker.h"
#include "frame/fatal_exit.h"
#include "frame/start_up.h"
#include "platform/fake_console.h"
#include "support/fake_serial_line.h"
#include "target/target.h"

namespace {

using namespace morva;

// The fuzzer's bytes, read from the front; an exhausted input reads as zeros.
class ByteStream {
 public:
  ByteStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return position_ >= size_; }
  uint8_t Next() { return Empty() ? 0 : data_[position_++]; }
  uint16_t Next16() { return static_cast<uint16_t>(Next() << 8 | Next()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_{0};
};

// A board that answers each byte sent by the next reply byte of the stream:
//   00-3F  echo the byte, then the next (reply & 3F) stream bytes;
//   40-7F  the next (reply & 3F) + 1 stream bytes instead of an echo;
//   80-BF  echo this byte and the next (reply & 3F) * 8 bytes sent (the long echoed
//          uploads stay reachable);
//   C8-DF  a fault on the line: C8-CF the echo comes (reply & 7) * 30 ms late, after a
//          time-out may have passed; D0-D7 the line breaks off as an unplugged adapter
//          does: nothing goes or comes until the program opens it again, which fails
//          while the next stream byte is odd; D8-DF the byte is received garbled (the
//          echo has the next stream byte's bits flipped) and (reply & 7) bytes after
//          it are lost;
//   C0-C7, E0-FF  silence.
// Once the stream is spent the board is silent.
class FuzzedBoardLine : public testing::QueuedSerialLine {
 public:
  FuzzedBoardLine(ByteStream& stream, FakeClock& clock)
      : QueuedSerialLine(clock), stream_(stream) {}

  void Open() override {
    if (open_) return;
    open_ = (stream_.Next() & 1) == 0;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  SerialOpenProblem OpenProblem() const override {
    if (open_) return {};
    return {.reason = SerialOpenProblem::Reason::kSystemError,
            .device = "fuzzed line",
            .error = ENODEV};
  }
  void SetLineParameters(uint32_t, int, Parity, int) override {}
  void Write(uint8_t byte) override {
    if (!open_) return;
    if (QueuedCount() > kInboundLimit) return;  // a board cannot queue without end
    if (lost_ > 0) {
      --lost_;
      return;
    }
    if (echo_run_ > 0) {
      --echo_run_;
      Arrive(byte);
      return;
    }
    if (stream_.Empty()) return;
    const uint8_t reply = stream_.Next();
    const unsigned count = reply & 0x3F;
    switch (reply >> 6) {
      case 0:
        Arrive(byte);
        for (unsigned i = 0; i < count; ++i) Arrive(stream_.Next());
        break;
      case 1:
        for (unsigned i = 0; i <= count; ++i) Arrive(stream_.Next());
        break;
      case 2:
        Arrive(byte);
        echo_run_ = count * 8;
        break;
      default:
        if (reply >= 0xD8 && reply <= 0xDF) {
          Arrive(static_cast<uint8_t>(byte ^ stream_.Next()));
          lost_ = reply & 7;
        } else if (reply >= 0xD0 && reply <= 0xD7) {
          open_ = false;
          ClearQueue();
        } else if (reply >= 0xC8 && reply <= 0xCF) {
          Arrive(byte, (reply & 7) * 30);
        }
        break;
    }
  }
  size_t Read(std::span<uint8_t> destination) override {
    return open_ ? QueuedSerialLine::Read(destination) : 0;
  }

 private:
  // Queues a byte that becomes readable `delay_ms` from now (after those before it).
  void Arrive(uint8_t byte, int64_t delay_ms = 0) { Queue(byte, delay_ms); }

  static constexpr size_t kInboundLimit = 4096;
  ByteStream& stream_;
  unsigned echo_run_{0};
  unsigned lost_{0};
  bool open_{true};
};

// A small program whose listing the step engine walks: plain instructions, conditional,
// bit and unconditional branches, relative and extended calls, the return, extended and
// indexed jumps, and instructions with a prebyte.
constexpr std::string_view kProgram =
    "        ORG   $B600\n"
    "START   LDX   #$1234\n"
    "        LDAA  #$05\n"
    "LOOP    DECA\n"
    "        BNE   LOOP\n"
    "        BSR   SUB\n"
    "        LDY   #$0010\n"
    "        BRSET $00,X,#$01,START\n"
    "        JMP   START\n"
    "        BRA   LOOP\n"
    "        JSR   SUB\n"
    "        JMP   0,X\n"
    "SUB     INCB\n"
    "        RTS\n";
constexpr int kProgramLines = 14;

// The listing area after assembling kProgram once, in pages of its own made read-only:
// every run's frame borrows it (no run copies 251 KB), and a run that wrote into it
// would stop at once instead of leaving the next run another listing.
uint8_t* AssembledListing() {
  static uint8_t* const listing = [] {
    FakeClock clock;
    FakeConsole console(clock);
    Frame frame(console, clock);
    ObtainBuffers(frame);
    ResetWorkArea(frame);
    AssemblerState state;
    state.include_directory = "/nonexistent/";
    // Without its listing the step engine would never get past its first check.
    const AssemblerWorld world = WorkAreaWorld(frame.work_area, FatalExitOf(frame));
    if (AssembleText(world, state, reinterpret_cast<const uint8_t*>(kProgram.data()),
                     kProgram.size())
            .placed_bytes == 0) {
      __builtin_trap();
    }
    void* pages =
        mmap(nullptr, kListingAreaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) __builtin_trap();
    auto* area = static_cast<uint8_t*>(pages);
    std::memcpy(area, frame.work_area.ListingArea(), kListingAreaSize);
    if (mprotect(pages, kListingAreaSize, PROT_READ) != 0) __builtin_trap();
    return area;
  }();
  return listing;
}

// Lends the assembled listing to a frame for one run and takes it back before the frame
// would free it.
class LentListing {
 public:
  explicit LentListing(WorkArea& work_area) : work_area_(work_area) {
    work_area_.listing.reset(AssembledListing());
  }
  ~LentListing() { static_cast<void>(work_area_.listing.release()); }
  LentListing(const LentListing&) = delete;
  LentListing& operator=(const LentListing&) = delete;

 private:
  WorkArea& work_area_;
};

// Stops the run when the link's counters point outside their buffers.
void CheckLinkBounds(const TargetLink& link) {
  bool bad = link.memory_count > kMemoryBufferBytes;
  for (const ReceiveRing& ring : link.rings) {
    bad = bad || ring.read >= kReceiveRingSize || ring.write >= kReceiveRingSize;
  }
  if (bad) __builtin_trap();
}

// One operation of the PC side, chosen by the stream.
void RunOperation(Frame& frame, TargetLink& link, DebuggerState& debugger, ByteStream& stream) {
  switch (stream.Next() % 10) {
    case 0:
      LinkSetUp(frame, link);
      break;
    case 1: {
      CommandRecord record;
      record.count = stream.Next() % 7;  // 0 and 6 are refused without sending
      for (uint8_t& byte : record.bytes) byte = stream.Next();
      ExecuteInstruction(frame, link, record);
      break;
    }
    case 2: {
      RequestMemory(frame, link, stream.Next() & 1);
      frame.memory_dump = MemoryDump::kAwaited;
      for (int i = 0; i < 4 && CollectMemory(frame, link) != 0; ++i) {
        WaitTickBoundary(frame, link, frame.com_port);
      }
      break;
    }
    case 3: {
      std::vector<uint8_t> code(stream.Next() + 1u);  // 256 is refused
      for (uint8_t& byte : code) byte = stream.Next();
      LoadRoutine(frame, link, code);
      break;
    }
    case 4: {
      std::vector<uint8_t> bytes(stream.Next16() % 700);
      for (uint8_t& byte : bytes) byte = stream.Next();
      const uint16_t address = stream.Next16();
      if (!bytes.empty()) EepromDownload(frame, link, bytes, address);
      break;
    }
    case 5: {
      // Addresses around both EEPROMs, the object sometimes longer than they are.
      constexpr uint16_t kBases[] = {0xB600, 0xB700, 0xF800, 0xFC00, 0x0000, 0xB7F0};
      const uint16_t address = static_cast<uint16_t>(kBases[stream.Next() % 6] + stream.Next());
      std::vector<uint8_t> object(stream.Next16() % 2500);
      for (size_t i = 0; i < object.size(); ++i) object[i] = static_cast<uint8_t>(i * 7);
      frame.target_mode = TargetMode::kPresent;
      link.target_config = stream.Next();
      DownloadAfterAssembly(frame, link, address, object);
      break;
    }
    case 6:
      StepOnTarget(frame, debugger, link, 1 + stream.Next() % (kProgramLines + 2));
      break;
    case 7:
      StartupExchangeOnTarget(frame, debugger, link);
      break;
    case 8:
      RequestPanelMemory(frame, debugger, link);
      frame.memory_dump = MemoryDump::kAwaited;
      CollectPanelMemory(frame, debugger, link);
      break;
    default:
      ResetTargetForDebugging(frame, link);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteStream stream(data, size);
  FakeClock clock;
  FakeConsole console(clock);
  // The reset prompt waits for the board or a key; once the keys are spent a silent
  // board ends the run here.
  console.SetIdleWaitLimit(150);
  // The link and the step engine use only the work area, which a Frame comes with.
  Frame frame(console, clock);
  const LentListing listing(frame.work_area);
  frame.com_port = 1;
  TargetLink link;
  link.lines[1] = std::make_unique<FuzzedBoardLine>(stream, clock);
  InstallSerialPort(frame, link, 1);
  DebuggerState debugger;
  try {
    for (int i = 0; i < 8 && !stream.Empty(); ++i) {
      // The user may press a key during the operation (giving up at the reset prompt).
      const uint8_t key_delay = stream.Next();
      if (key_delay != 0) console.AddKey(0x1B, 0, clock.NowMilliseconds() + key_delay * 40);
      RunOperation(frame, link, debugger, stream);
      CheckLinkBounds(link);
    }
  } catch (const FatalExitCalled&) {
  } catch (const std::runtime_error&) {
  }
  RemoveSerialPort(link, 1);
  return 0;
}
