// EEPROM and CONFIG programming through PPROG with simulated pulse lengths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "board_test_support.h"
#include "eeprom_file.h"

namespace morva::sim {
namespace {

using testing::SpinningBoard;

// Drives EEPROM and CONFIG programming on a simulated board purely through register and memory
// writes, then checks the cells and the counter of short pulses. Most tests go through Program,
// which is Pulse in plain programming mode; the erase tests call Pulse with other mode bits. Each
// test builds its own board or Eeprom, so nothing carries over between them. The last two tests
// run the same PPROG sequence as machine code from RAM, so the CPU, its timing and the EEPROM are
// exercised together.
constexpr unsigned kBprot = 0x35, kPprog = 0x3B;

class EepromTest : public ::testing::Test {
 protected:
  // Runs one PPROG sequence: latch mode, write, EPGM for `milliseconds`, PPROG = 0.
  static void Pulse(SpinningBoard& sim, uint8_t mode, uint16_t address, uint8_t value,
                    double milliseconds) {
    // The mode goes in alone first because EPGM is not accepted in the write that sets EELAT; the
    // address and data are latched between the two PPROG writes.
    sim.SetRegister(kPprog, mode);
    sim.board.Write(address, value);
    sim.SetRegister(kPprog, mode | kPprogEpgm);
    sim.WaitMs(milliseconds);
    sim.SetRegister(kPprog, 0);
  }
  // The mode is EELAT alone. The default 10 ms exceeds both thresholds the fixture's tests use, 2
  // ms and 4 ms, so a failure then has another cause than pulse length.
  static void Program(SpinningBoard& sim, uint16_t address, uint8_t value, double ms = 10) {
    Pulse(sim, 0x02, address, value, ms);
  }
};

TEST_F(EepromTest, programming_only_clears_bits_and_byte_erase_sets_them) {
  SpinningBoard sim;
  Program(sim, 0xB600, 0x55);
  EXPECT_EQ(sim.board.Read(0xB600), 0x55);
  // Without an erase the new value is ANDed into the cell: $55 & $F0 = $50.
  Program(sim, 0xB600, 0xF0);
  EXPECT_EQ(sim.board.Read(0xB600), 0x50);
  // $16 is BYTE, ERASE and EELAT. The data byte is $00 yet the cell becomes $FF: in an erase only
  // the address counts.
  Pulse(sim, 0x16, 0xB600, 0x00, 10);
  EXPECT_EQ(sim.board.Read(0xB600), 0xFF);
}

TEST_F(EepromTest, row_erase_clears_the_sixteen_bytes_of_the_row) {
  SpinningBoard sim;
  // The four bytes $B60E-$B611 straddle the row boundary at $B610, two on either side.
  for (uint16_t a = 0xB60E; a < 0xB612; ++a) Program(sim, a, 0x00);
  // $0E is ROW, ERASE and EELAT. $B615 was never programmed; it only selects the row $B610-$B61F.
  Pulse(sim, 0x0E, 0xB615, 0x00, 10);
  EXPECT_EQ(sim.board.Read(0xB60F), 0x00);  // previous row untouched
  EXPECT_EQ(sim.board.Read(0xB610), 0xFF);
  EXPECT_EQ(sim.board.Read(0xB611), 0xFF);
}

TEST_F(EepromTest, bulk_erase_clears_the_array_and_at_103f_config_too) {
  SpinningBoard sim;
  Program(sim, 0xB600, 0x00);
  Program(sim, 0xB7FF, 0x00);
  Program(sim, 0x103F, 0x05);  // CONFIG cell: $0D & $05
  EXPECT_EQ(sim.board.eeprom().config_cell(), 0x05);
  // $06 is ERASE and EELAT with neither ROW nor BYTE, so the whole array goes. An address inside
  // the array leaves CONFIG alone.
  Pulse(sim, 0x06, 0xB700, 0x00, 10);
  EXPECT_EQ(sim.board.Read(0xB600), 0xFF);
  EXPECT_EQ(sim.board.Read(0xB7FF), 0xFF);
  EXPECT_EQ(sim.board.eeprom().config_cell(), 0x05);
  // Programmed again so that the $FF read at the end can only come from the second bulk erase.
  Program(sim, 0xB600, 0x00);
  Pulse(sim, 0x06, 0x103F, 0x00, 10);
  EXPECT_EQ(sim.board.eeprom().config_cell(), 0xFF);
  EXPECT_EQ(sim.board.Read(0xB600), 0xFF);
}

TEST_F(EepromTest, a_pulse_shorter_than_the_threshold_leaves_the_cell) {
  SpinningBoard sim;  // threshold 2 ms
  Program(sim, 0xB600, 0x00, 1.5);
  EXPECT_EQ(sim.board.Read(0xB600), 0xFF);
  EXPECT_EQ(sim.board.eeprom().short_pulses(), 1u);
  Program(sim, 0xB600, 0x00, 3.3);  // the loader's short verified pulse
  EXPECT_EQ(sim.board.Read(0xB600), 0x00);
}

TEST_F(EepromTest, raised_threshold_makes_short_pulses_fail_until_a_long_one) {
  BoardOptions options;
  options.program_threshold = 8000;  // 4 ms
  SpinningBoard sim(options);
  // The three pulses total 9.9 ms, well over the 4 ms threshold, yet the cell stays erased: short
  // pulses do not add up.
  for (int retry = 0; retry < 3; ++retry) {
    Program(sim, 0xB600, 0x42, 3.3);
    EXPECT_EQ(sim.board.Read(0xB600), 0xFF) << "retry " << retry;
  }
  Program(sim, 0xB600, 0x42, 10);  // the writer's 10 ms always succeeds
  EXPECT_EQ(sim.board.Read(0xB600), 0x42);
}

TEST_F(EepromTest, epgm_in_the_same_write_as_eelat_does_not_program) {
  SpinningBoard sim;
  sim.SetRegister(kPprog, 0x03);
  // Only EELAT sticks, so the wait below passes without EPGM and the latched byte never reaches
  // the cell.
  EXPECT_EQ(sim.Register(kPprog), 0x02);
  sim.board.Write(0xB600, 0x00);
  sim.WaitMs(10);
  sim.SetRegister(kPprog, 0);
  EXPECT_EQ(sim.board.Read(0xB600), 0xFF);
}

TEST_F(EepromTest, the_array_gives_no_data_while_eelat_is_set) {
  SpinningBoard sim;
  Program(sim, 0xB600, 0x5A);
  sim.SetRegister(kPprog, 0x02);
  // Read takes the CPU's view, which the latch mode disturbs, while Peek looks at the cell. The
  // exact value read is left open.
  EXPECT_NE(sim.board.Read(0xB600), 0x5A);
  EXPECT_EQ(sim.board.Peek(0xB600), 0x5A);  // the cell itself is unchanged
  sim.SetRegister(kPprog, 0);
  EXPECT_EQ(sim.board.Read(0xB600), 0x5A);
}

TEST_F(EepromTest, writes_without_eelat_are_ignored) {
  SpinningBoard sim;
  sim.board.Write(0xB600, 0x00);
  EXPECT_EQ(sim.board.Read(0xB600), 0xFF);
}

TEST_F(EepromTest, config_takes_effect_after_reset_only) {
  SpinningBoard sim;
  Program(sim, 0x103F, 0x0C);  // EEON off
  // The cell now holds $0D & $0C = $0C, but $103F still shows the value taken at the last reset,
  // and the mapping follows that value.
  EXPECT_EQ(sim.board.Read(0x103F), 0x0D);
  EXPECT_TRUE(sim.board.eeprom().Maps(0xB600));
  sim.board.Reset(BoardMode::kBootstrap);
  EXPECT_EQ(sim.board.Read(0x103F), 0x0C);
  EXPECT_FALSE(sim.board.eeprom().Maps(0xB600));
}

TEST_F(EepromTest, config_is_programmable_only_in_special_modes) {
  SpinningBoard sim;
  sim.board.Reset(BoardMode::kSingleChip);
  sim.Spin();
  // $00 would clear every bit if it took, so an unchanged $0D shows the write was refused.
  Program(sim, 0x103F, 0x00);
  EXPECT_EQ(sim.board.eeprom().config_cell(), 0x0D);
}

TEST_F(EepromTest, a8_part_has_no_bprot) {
  SpinningBoard sim;
  EXPECT_EQ(sim.Register(kBprot), 0x00);
  sim.SetRegister(kBprot, 0x1F);
  EXPECT_EQ(sim.Register(kBprot), 0x00);
  Program(sim, 0xB600, 0x00);
  EXPECT_EQ(sim.board.Read(0xB600), 0x00);
}

TEST_F(EepromTest, e2_part_sits_at_f800_and_bprot_refuses_writes_until_cleared) {
  BoardOptions options;
  options.part = Part::kE2;
  SpinningBoard sim(options);
  EXPECT_EQ(sim.board.eeprom().Base(), 0xF800);
  EXPECT_EQ(sim.Register(kBprot), kBprotReset);
  // A full 10 ms pulse, so only BPROT can be what keeps the cell at $FF.
  Program(sim, 0xF800, 0x00);
  EXPECT_EQ(sim.board.Read(0xF800), 0xFF);
  sim.SetRegister(kBprot, 0x00);  // bootstrap mode: allowed any time
  Program(sim, 0xF800, 0x00);
  Program(sim, 0xFFFF, 0x12);
  EXPECT_EQ(sim.board.Read(0xF800), 0x00);
  EXPECT_EQ(sim.board.Read(0xFFFF), 0x12);
}

TEST_F(EepromTest, e2_bprot_clears_only_in_the_first_64_cycles_in_normal_mode) {
  BoardOptions options;
  options.part = Part::kE2;
  SpinningBoard sim(options);
  sim.board.Reset(BoardMode::kSingleChip);
  sim.Spin();
  // Lets the 64-cycle window pass before BPROT is written.
  sim.Wait(100);
  sim.SetRegister(kBprot, 0x00);
  EXPECT_EQ(sim.Register(kBprot), kBprotReset);
  // A new reset opens the window again; the write must follow with no wait in between.
  sim.board.Reset(BoardMode::kSingleChip);
  sim.SetRegister(kBprot, 0x00);
  EXPECT_EQ(sim.Register(kBprot), 0x00);
}

TEST_F(EepromTest, e2_config_moves_the_array_after_reset) {
  BoardOptions options;
  options.part = Part::kE2;
  SpinningBoard sim(options);
  sim.SetRegister(kBprot, 0x00);
  // The high nibble selects the 4 KB block and the array fills its upper half: $B gives $B000 +
  // $800 = $B800.
  Program(sim, 0x103F, 0xBF);  // EE = $B: $B800-$BFFF
  EXPECT_EQ(sim.board.eeprom().Base(), 0xF800);
  sim.board.Reset(BoardMode::kBootstrap);
  EXPECT_EQ(sim.board.eeprom().Base(), 0xB800);
}

TEST_F(EepromTest, persistence_file_round_trips_eeprom_and_config) {
  char path[] = "/tmp/hc11sim-eeprom-XXXXXX";
  // mkstemp fills in the X characters in place, so path has to be a writable array. Only the name
  // is needed, hence the immediate close.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string error;
  {
    Eeprom eeprom(Part::kA8);
    eeprom.cells()[0] = 0x12;
    eeprom.cells()[511] = 0x34;
    eeprom.set_config_cell(0x0C);
    ASSERT_TRUE(SaveEepromFile(path, eeprom, error)) << error;
  }
  Eeprom loaded(Part::kA8);
  bool found = false;
  ASSERT_TRUE(LoadEepromFile(path, loaded, found, error)) << error;
  EXPECT_TRUE(found);
  EXPECT_EQ(loaded.cells()[0], 0x12);
  EXPECT_EQ(loaded.cells()[511], 0x34);
  EXPECT_EQ(loaded.config_cell(), 0x0C);
  // The file holds 512 cells and CONFIG, 513 bytes; the E2 part wants 2048 + 1 = 2049.
  Eeprom wrong_part(Part::kE2);
  EXPECT_FALSE(LoadEepromFile(path, wrong_part, found, error));
  EXPECT_NE(error.find("expected 2049 bytes"), std::string::npos) << error;
  unlink(path);
  // A missing file is not an error: the load succeeds and reports it through found.
  EXPECT_TRUE(LoadEepromFile(path, loaded, found, error));
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace morva::sim

namespace morva::sim {
namespace {

// A loader-style routine in RAM: program $42 into $B600 with 3.3 ms pulses (950 passes
// of a 7-cycle loop), read back, retry while the counter in B lasts, then SWI.
// clang-format off
const uint8_t kVerifiedProgramming[] = {
  0xCE, 0x10, 0x00,        // 0000       LDX  #$1000
  0xC6, 0x03,              // 0003       LDAB #3
  0x86, 0x02,              // 0005 prog  LDAA #$02
  0xA7, 0x3B,              // 0007       STAA PPROG,X
  0x86, 0x42,              // 0009       LDAA #$42
  0xB7, 0xB6, 0x00,        // 000B       STAA $B600
  0x86, 0x03,              // 000E       LDAA #$03
  0xA7, 0x3B,              // 0010       STAA PPROG,X
  0x18, 0xCE, 0x03, 0xB6,  // 0012       LDY  #950
  0x18, 0x09,              // 0016 delay DEY
  0x26, 0xFC,              // 0018       BNE  delay
  0x6F, 0x3B,              // 001A       CLR  PPROG,X
  0xB6, 0xB6, 0x00,        // 001C       LDAA $B600
  0x81, 0x42,              // 001F       CMPA #$42
  0x27, 0x03,              // 0021       BEQ  done
  0x5A,                    // 0023       DECB
  0x26, 0xDF,              // 0024       BNE  prog
  0x3F,                    // 0026 done  SWI
};
// clang-format on

// Runs the routine; returns the retry counter left in B.
uint8_t RunVerifiedProgramming(testing::SpinningBoard& sim) {
  for (unsigned i = 0; i < sizeof kVerifiedProgramming; ++i) {
    sim.board.ram()[i] = kVerifiedProgramming[i];
  }
  // The CPU circles here after the SWI, so the PC is $00F4 whenever the wait ends.
  sim.board.ram()[0xF4] = 0x20;  // SWI pseudo-vector: BRA *
  sim.board.ram()[0xF5] = 0xFE;
  sim.board.cpu().regs.pc = 0x0000;
  // SWI stacks nine bytes, $00FF down to $00F7, which just clears the branch at $00F4-$00F5.
  sim.board.cpu().regs.sp = 0x00FF;
  // Three failed passes take about 10 ms, so the routine has finished in either test.
  sim.WaitMs(30);
  EXPECT_EQ(sim.board.cpu().regs.pc, 0x00F4);
  // SWI stacks B without changing it, so it still holds the counter.
  return sim.board.cpu().regs.b;
}

TEST(EepromRetry, short_verified_pulses_take_at_the_default_threshold) {
  testing::SpinningBoard sim;
  EXPECT_EQ(RunVerifiedProgramming(sim), 3);  // first read-back was right
  EXPECT_EQ(sim.board.Peek(0xB600), 0x42);
  EXPECT_EQ(sim.board.eeprom().short_pulses(), 0u);
}

TEST(EepromRetry, raised_threshold_sends_the_routine_through_its_retries) {
  BoardOptions options;
  // The delay loop runs 950 * 7 = 6650 cycles, some 350 short of this threshold but well over the
  // default.
  options.program_threshold = 7000;  // 3.5 ms: longer than the routine's pulses
  testing::SpinningBoard sim(options);
  // B goes 3, 2, 1, 0, one step for each failed read-back, which matches the three short pulses
  // counted below.
  EXPECT_EQ(RunVerifiedProgramming(sim), 0);
  EXPECT_EQ(sim.board.Peek(0xB600), 0xFF);
  EXPECT_EQ(sim.board.eeprom().short_pulses(), 3u);
}

}  // namespace
}  // namespace morva::sim
