// Editing the chip by hand against the simulated board: a RAM byte typed over in the
// memory panel (Alt-E) is what the program's LDAA then reads; X set with Alt-R is what
// the next INX counts on from. Esc puts the panel back; a refused byte (a register the
// link stands on) or entry says why and changes nothing. An EEPROM byte typed over
// stays through F8 and the download after it, until the source changes that byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/board_fixture.h"
#include "hc11sim_runner.h"

namespace morva::testing {
namespace {

constexpr char kAltE[] =
    "\x1b"
    "e";
constexpr char kAltR[] =
    "\x1b"
    "r";
constexpr char kAltG[] =
    "\x1b"
    "g";

// Line numbers are those of the editor, counted from 1.
constexpr char kEdit[] =
    "* EDIT.ASS: reads what the user put in RAM\r\n"  // 1
    "        ORG  $B700\r\n"                          // 2
    "START   LDAA $10\r\n"                            // 3
    "        INX\r\n"                                 // 4
    "        NOP\r\n";                                // 5

constexpr char kTable[] =
    "* TABLE.ASS: reads a byte of its table in the EEPROM\r\n"  // 1
    "        ORG  $B700\r\n"                                    // 2
    "START   LDAA TABLE\r\n"                                    // 3
    "        NOP\r\n"                                           // 4
    "TABLE   FCB  $11\r\n";                                     // 5
const std::vector<uint8_t> kTableImage = {0xB6, 0xB7, 0x04, 0x01, 0x11};
constexpr uint16_t kTableByte = 0xB704;

// The memory panel's row 21 + r shows the bytes r × 16 on; byte k's digits at 8 + 3k.
constexpr int kPanelRow = 21;
constexpr int kPanelDigitColumn = 8;

class EditingOnTheBoardTest : public BoardTest {
 protected:
  void StartInEnglish(const std::string& file, const std::string& com2) {
    SessionOptions options;
    options.argv = {BuildPath("src/morva"), file};
    options.directory = directory.string();
    options.environment = {
        {"MORVA_COM2", com2}, {"MORVA_COM1", "/nonexistent"}, {"MORVA_LANG", "en"}};
    session = std::make_unique<TerminalSession>(options);
  }
  bool WaitForNoText(const std::string& text, int timeout_ms = 30000) {
    return session->WaitFor([&] { return Screen().find(text) == std::string::npos; }, timeout_ms);
  }
};

TEST_F(EditingOnTheBoardTest, AnEditedRamByteAndASetRegisterAreWhatTheProgramWorksWith) {
  Hc11SimOptions options;
  options.reset_on_break = true;  // the talker goes up through the bootloader
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  WriteFile("EDIT.ASS", kEdit);
  StartInEnglish("EDIT.ASS", sim.LinkPath());
  ASSERT_TRUE(WaitForLink()) << Screen();
  ASSERT_TRUE(WaitForCells(1, 4, "B700 9610", 30000)) << Screen();
  ASSERT_TRUE(session->WaitFor(
      [&] {
        return sim.ReadMemory(0xB700, 3) == std::vector<uint8_t>{0x96, 0x10, 0x08};
      },
      30000));

  session->Send(keys::kF10);
  ASSERT_TRUE(WaitForCells(3, 25, "RAM   $00 - $3F     ")) << Screen();
  ASSERT_TRUE(WaitForCells(2, kPanelRow + 1, "$10")) << Screen();
  ASSERT_EQ(sim.ReadMemory(0x0010, 1), std::vector<uint8_t>{0x00});

  // Alt-E, one row down to $10, "5A" over it, Enter: the chip holds it and the panel
  // shows what the chip holds.
  session->Send(kAltE);
  ASSERT_TRUE(session->WaitForText("type hex, Enter writes")) << Screen();
  session->Send(keys::kDown);
  session->Send("5A");
  session->Send(keys::kEnter);
  ASSERT_TRUE(WaitForNoText("type hex, Enter writes")) << Screen();
  EXPECT_TRUE(WaitForCells(kPanelDigitColumn, kPanelRow + 1, "5A 00")) << Screen();
  EXPECT_TRUE(session->WaitFor(
      [&] {
        return sim.ReadMemory(0x0010, 2) == std::vector<uint8_t>{0x5A, 0x00};
      },
      15000));

  // Typed over and then cancelled with Esc: the chip and the panel keep what they held.
  session->Send(kAltE);
  ASSERT_TRUE(session->WaitForText("type hex, Enter writes")) << Screen();
  session->Send("77");
  ASSERT_TRUE(WaitForCells(kPanelDigitColumn, kPanelRow, "77")) << Screen();
  session->Send(keys::kEsc);
  ASSERT_TRUE(WaitForNoText("type hex, Enter writes")) << Screen();
  EXPECT_TRUE(WaitForCells(kPanelDigitColumn, kPanelRow, "00")) << Screen();
  EXPECT_EQ(sim.ReadMemory(0x0000, 1), std::vector<uint8_t>{0x00});

  // In the register block BAUD carries the link: a digit on it is refused, with the
  // reason, and nothing is written.
  session->Send(keys::kF10);
  ASSERT_TRUE(WaitForCells(3, 25, "REGISTER $1000-$103F")) << Screen();
  session->Send(kAltE);
  ASSERT_TRUE(session->WaitForText("type hex, Enter writes")) << Screen();
  session->Send(keys::kDown);
  session->Send(keys::kDown);  // $1020
  for (int i = 0; i < 2 * 0x0B; ++i) session->Send(keys::kRight);
  session->Send("0");
  EXPECT_TRUE(session->WaitForText("$102B: carries the")) << Screen();
  session->Send(keys::kEnter);
  ASSERT_TRUE(WaitForNoText("type hex, Enter writes")) << Screen();
  EXPECT_EQ(sim.ReadMemory(0x102B, 1), std::vector<uint8_t>{0x30});
  EXPECT_TRUE(WaitForCells(kPanelDigitColumn + 3 * 0x0B, kPanelRow + 2, "30")) << Screen();

  // The program's LDAA reads the edited byte.
  GoToLine(3);
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(4)) << Screen();
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  5A")) << Screen();

  // A refused entry says why and sets nothing.
  const std::string x_before = Cells(59, 14, 8);
  session->Send(kAltR);
  ASSERT_TRUE(session->WaitForText("Set register (A=12):")) << Screen();
  session->Send("PC=0");
  session->Send(keys::kEnter);
  EXPECT_TRUE(session->WaitForText("PC: not a register")) << Screen();
  EXPECT_EQ(Cells(59, 14, 8), x_before);

  // X=$1234 shows at once, and F7 on the INX makes it $1235 on the chip.
  session->Send(kAltR);
  ASSERT_TRUE(session->WaitForText("Set register (A=12):")) << Screen();
  session->Send("X=$1234");
  session->Send(keys::kEnter);
  EXPECT_TRUE(WaitForCells(59, 14, "X= $1234")) << Screen();
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  5A")) << Screen();  // the others as they were
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(5)) << Screen();
  EXPECT_TRUE(WaitForCells(59, 14, "X= $1235")) << Screen();
}

TEST_F(EditingOnTheBoardTest, AnEditedEepromByteSurvivesF8UntilTheProgramChangesIt) {
  Hc11SimOptions options;
  options.reset_on_break = true;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  WriteFile("TABLE.ASS", kTable);
  StartInEnglish("TABLE.ASS", sim.LinkPath());
  ASSERT_TRUE(WaitForLink()) << Screen();
  ASSERT_TRUE(WaitForCells(1, 4, "B700 B6B704", 30000)) << Screen();
  ASSERT_TRUE(session->WaitFor([&] { return sim.ReadMemory(0xB700, 5) == kTableImage; }, 30000));

  // The panel at $B700, the table's byte typed over: the EEPROM writer puts it there.
  session->Send(kAltG);
  ASSERT_TRUE(session->WaitForText("ADDRESS OR LABEL:")) << Screen();
  session->Send("B700");
  session->Send(keys::kEnter);
  ASSERT_TRUE(WaitForCells(kPanelDigitColumn, kPanelRow, "B6 B7 04 01 11")) << Screen();
  session->Send(kAltE);
  ASSERT_TRUE(session->WaitForText("type hex, Enter writes")) << Screen();
  for (int i = 0; i < 2 * 4; ++i) session->Send(keys::kRight);
  session->Send("5A");
  session->Send(keys::kEnter);
  ASSERT_TRUE(WaitForNoText("type hex, Enter writes")) << Screen();
  EXPECT_TRUE(WaitForCells(kPanelDigitColumn, kPanelRow, "B6 B7 04 01 5A")) << Screen();
  EXPECT_TRUE(session->WaitFor(
      [&] { return sim.ReadMemory(kTableByte, 1) == std::vector<uint8_t>{0x5A}; }, 30000));

  // F8 restarts the talker and the download after its assembly writes the program
  // again, all but the edited byte: the LDAA reads it.
  const std::string status = sim.Status();
  session->Send(keys::kF8);
  ASSERT_TRUE(session->WaitFor([&] { return sim.Status() != status; }, 30000)) << sim.Status();
  ASSERT_TRUE(session->WaitForText("TAVIN -> COM2")) << Screen();
  GoToLine(3);
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(4, 30000)) << Screen();
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  5A")) << Screen();
  EXPECT_EQ(sim.ReadMemory(0xB700, 5), (std::vector<uint8_t>{0xB6, 0xB7, 0x04, 0x01, 0x5A}));

  // The table's byte changed in the source: the new program's byte goes onto the chip
  // and the INFO box says the edit gave way.
  GoToLine(5);
  session->Send(keys::kEnd);
  session->Send(keys::kBackspace);
  session->Send(keys::kBackspace);
  session->Send("22");
  EXPECT_TRUE(session->WaitFor(
      [&] { return sim.ReadMemory(kTableByte, 1) == std::vector<uint8_t>{0x22}; }, 30000));
  EXPECT_TRUE(session->WaitForText("NOW THE PROGRAM'S")) << Screen();
  EXPECT_EQ(sim.ReadMemory(0xB700, 4), (std::vector<uint8_t>{0xB6, 0xB7, 0x04, 0x01}));
}

}  // namespace
}  // namespace morva::testing
