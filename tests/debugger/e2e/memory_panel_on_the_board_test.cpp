// The memory panel at any address and the program counter and stack pointer against the
// simulated board: after a JSR the stack page shows the return address above the SP the
// register panel shows; Alt-G takes a label and reads the EEPROM, the boot ROM and the
// register block as the chip holds them; a bad entry is refused with its reason; F10
// goes back to the register block.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/board_fixture.h"
#include "hc11sim_runner.h"

namespace morva::testing {
namespace {

constexpr char kShiftF9[] = "\x1b[20;2~";
constexpr char kF12[] = "\x1b[24~";
constexpr char kAltG[] = "\x1bg";

// Line numbers are those of the editor, counted from 1; the addresses those the
// listing gives (the program is downloaded into the EEPROM's user area).
constexpr char kStackSource[] =
    "* STACK.ASS\r\n"            // 1
    "        ORG  $B700\r\n"     // 2
    "START   LDS  #$00E7\r\n"    // 3  B700 8E00E7
    "        JSR  SUB\r\n"       // 4  B703 BDB709
    "        NOP\r\n"            // 5  B706 01
    "        BRA  START\r\n"     // 6  B707 20F7
    "SUB     LDAA #$12\r\n"      // 7  B709 8612
    "        NOP\r\n"            // 8  B70B 01
    "        RTS\r\n"            // 9  B70C 39
    "TABLE   FCB  $5A,$A5\r\n";  // 10 B70D 5AA5

class MemoryPanelOnTheBoardTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Hc11SimOptions options;
    options.reset_on_break = true;
    sim_ = std::make_unique<Hc11SimRunner>(options);
    ASSERT_TRUE(sim_->Started()) << sim_->LastError();
    WriteFile("STACK.ASS", kStackSource);
    SessionOptions session_options;
    session_options.argv = {BuildPath("src/morva"), "STACK.ASS"};
    session_options.directory = directory.string();
    session_options.environment = {
        {"MORVA_COM2", sim_->LinkPath()}, {"MORVA_COM1", "/nonexistent"}, {"MORVA_LANG", "en"}};
    session = std::make_unique<TerminalSession>(session_options);
    ASSERT_TRUE(WaitForLink()) << Screen();
    ASSERT_TRUE(WaitForCells(1, 4, "B700 8E00E7", 30000)) << Screen();
    // The program is in the EEPROM before anything is read from there.
    const std::vector<uint8_t> program = {0x8E, 0x00, 0xE7, 0xBD, 0xB7, 0x09, 0x01, 0x20,
                                          0xF7, 0x86, 0x12, 0x01, 0x39, 0x5A, 0xA5};
    ASSERT_TRUE(session->WaitFor(
        [&] { return sim_->ReadMemory(0xB700, static_cast<unsigned>(program.size())) == program; },
        30000));
    ASSERT_TRUE(WaitForLine(3)) << Screen();
  }
  void TearDown() override {
    BoardTest::TearDown();
    sim_.reset();
  }
  void Press(const char* key, int line, int caller = __builtin_LINE()) {
    session->Send(key);
    ASSERT_TRUE(WaitForLine(line, 30000)) << "from line " << caller << "\n" << Screen();
  }
  // Alt-G, the text and Enter.
  void AskFor(const std::string& text) {
    session->Send(kAltG);
    ASSERT_TRUE(session->WaitForText("ADDRESS OR LABEL:", 10000)) << Screen();
    session->Send(text);
    session->Send(keys::kEnter);
  }
  // The panel's row (0-3) as it shows the chip's bytes: its label and 16 pairs.
  std::string ChipRow(uint16_t first, int row) {
    const auto address = static_cast<uint16_t>(first + 16 * row);
    const std::vector<uint8_t> bytes = sim_->ReadMemory(address, 16);
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", address);
    std::string line = text;
    for (uint8_t value : bytes) {
      std::snprintf(text, sizeof text, " %02X", value);
      line += text;
    }
    return line;
  }

  std::unique_ptr<Hc11SimRunner> sim_;
};

TEST_F(MemoryPanelOnTheBoardTest, TheStackPageAfterAJsrShowsTheReturnAddress) {
  // After the restart the talker is asked for the SP; the PC is the cursor's line.
  EXPECT_TRUE(WaitForCells(78, 2, "PC")) << Screen();
  EXPECT_TRUE(WaitForCells(76, 3, "B700")) << Screen();
  EXPECT_TRUE(WaitForCells(78, 7, "SP")) << Screen();
  EXPECT_TRUE(WaitForCells(76, 8, "00C3")) << Screen();
  GoToLine(1);
  EXPECT_TRUE(WaitForCells(76, 3, "----")) << Screen();  // a comment has no address
  GoToLine(3);
  EXPECT_TRUE(WaitForCells(76, 3, "B700")) << Screen();

  AskFor("E0");
  EXPECT_TRUE(WaitForCells(3, 25, "MEMORY   $00E0-$011F")) << Screen();
  EXPECT_TRUE(WaitForCells(2, 21, "$00E0 ")) << Screen();
  Press(keys::kF7, 4);  // LDS #$00E7
  EXPECT_TRUE(WaitForCells(76, 8, "00E7")) << Screen();
  EXPECT_TRUE(WaitForCells(76, 3, "B703")) << Screen();

  // F7 on the JSR follows the call on the PC; Go from the subroutine's first line puts
  // the return address on the chip's stack, and the breakpoint stops inside.
  Press(keys::kF7, 7);
  EXPECT_TRUE(WaitForCells(76, 3, "B709")) << Screen();
  GoToLine(8);
  session->Send(kF12);
  session->Pump(200);
  GoToLine(7);
  Press(kShiftF9, 8);
  EXPECT_TRUE(WaitForCells(76, 8, "00E5")) << Screen();
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  12")) << Screen();
  // SP + 1 and SP + 2: $00E6 and $00E7, bytes 6 and 7 of the row $00E0.
  EXPECT_TRUE(WaitForCells(2, 21, "$00E0 ")) << Screen();
  EXPECT_TRUE(WaitForCells(8 + 3 * 6, 21, "B7 06")) << Screen();
  EXPECT_EQ(sim_->ReadMemory(0x00E6, 2), (std::vector<uint8_t>{0xB7, 0x06}));
  EXPECT_EQ(Cells(2, 21, 53), ChipRow(0x00E0, 0)) << Screen();

  // The RTS takes the address off the chip's stack: back after the JSR, SP as before.
  Press(keys::kF7, 9);
  Press(keys::kF7, 5);
  EXPECT_TRUE(WaitForCells(76, 8, "00E7")) << Screen();
  EXPECT_TRUE(WaitForCells(76, 3, "B706")) << Screen();
}

TEST_F(MemoryPanelOnTheBoardTest, AltGReadsWhereverItIsAskedAndRefusesWhatIsNoAddress) {
  // A label of the program: its row in the EEPROM, as the listing has it.
  AskFor("TABLE");
  EXPECT_TRUE(WaitForCells(3, 25, "MEMORY   $B700-$B73F")) << Screen();
  EXPECT_TRUE(WaitForCells(2, 21, "$B700 8E 00 E7 BD B7 09 01 20 F7 86 12 01 39 5A A5 FF"))
      << Screen();
  EXPECT_EQ(Cells(2, 24, 53), ChipRow(0xB700, 3)) << Screen();

  // The boot ROM's top page with its vectors, and a second Alt-G moving the panel.
  AskFor("$BFC5");
  EXPECT_TRUE(WaitForCells(3, 25, "MEMORY   $BFC0-$BFFF")) << Screen();
  EXPECT_TRUE(session->WaitFor(
      [&] {
        for (int row = 0; row < 4; ++row) {
          if (Cells(2, 21 + row, 53) != ChipRow(0xBFC0, row)) return false;
        }
        return true;
      },
      15000))
      << Screen();

  // The register block from an address inside it: BAUD at $102B holds the 9600 baud.
  AskFor("102b");
  EXPECT_TRUE(WaitForCells(3, 25, "MEMORY   $1020-$105F")) << Screen();
  EXPECT_TRUE(WaitForCells(2, 21, "$1020 ")) << Screen();
  EXPECT_TRUE(WaitForCells(8 + 3 * 11, 21, "30")) << Screen();

  // Refusals say why, in the notice place, and leave the panel where it was.
  const std::pair<const char*, const char*> refused[] = {
      {"", "NO ADDRESS GIVEN"},
      {"NOSUCH", "NOT AN ADDRESS OR LABEL"},
      {"$12345", "ADDRESS ABOVE $FFFF"},
  };
  for (const auto& [text, notice] : refused) {
    SCOPED_TRACE(notice);
    AskFor(text);
    EXPECT_TRUE(session->WaitForText(notice, 10000)) << Screen();
    EXPECT_EQ(Cells(3, 25, 20), "MEMORY   $1020-$105F") << Screen();
  }
  // Esc gives up the entry and keeps the panel.
  session->Send(kAltG);
  ASSERT_TRUE(session->WaitForText("ADDRESS OR LABEL:", 10000)) << Screen();
  session->Send("B600");
  session->Send(keys::kEsc);
  ASSERT_TRUE(session->WaitFor(
      [&] { return Screen().find("ADDRESS OR LABEL:") == std::string::npos; }, 10000))
      << Screen();
  session->Pump(500);
  EXPECT_EQ(Cells(3, 25, 20), "MEMORY   $1020-$105F") << Screen();

  // F10 goes back to the register block the panel showed before.
  session->Send(keys::kF10);
  EXPECT_TRUE(WaitForCells(3, 25, "REGISTER $1000-$103F")) << Screen();
  EXPECT_TRUE(WaitForCells(2, 21, "$1000 ")) << Screen();
  EXPECT_TRUE(WaitForCells(8 + 3 * 11, 23, "30")) << Screen();  // BAUD again, row $1020
}

// Without a board: the captions' help by a click, and Alt-G's caption at once.
TEST_F(EndToEndTest, AClickOnAPanelCaptionOpensItsHelp) {
  SessionOptions options;
  options.argv = {BuildPath("src/morva"), "COUNTER.ASS"};
  options.directory = directory.string();
  options.environment = {
      {"MORVA_COM2", "/nonexistent"}, {"MORVA_COM1", "/nonexistent"}, {"MORVA_LANG", "en"}};
  session = std::make_unique<TerminalSession>(options);
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  ASSERT_TRUE(session->WaitForText("B700 7F0000", 15000)) << Screen();
  const std::pair<const char*, const char*> clicks[] = {
      {"\x1b[<0;78;2M\x1b[<0;78;2m", "PC      Program counter"},
      {"\x1b[<0;77;8M\x1b[<0;77;8m", "SP      Stack pointer"},
      {"\x1b[<0;61;13M\x1b[<0;61;13m", "CYCLES  Cycle counter"},
      {"\x1b[<0;60;9M\x1b[<0;60;9m", "REGISTER  Register panel"},
      {"\x1b[<0;10;25M\x1b[<0;10;25m", "MEMORY  Memory panel"},
  };
  for (const auto& [click, topic] : clicks) {
    SCOPED_TRACE(topic);
    session->Send(click);
    ASSERT_TRUE(session->WaitForText(topic, 10000)) << Screen();
    EXPECT_TRUE(session->WaitForText("ESC = EXIT", 10000)) << Screen();
    session->Send(keys::kEsc);
    ASSERT_TRUE(
        session->WaitFor([&] { return Screen().find("ESC = EXIT") == std::string::npos; }, 10000))
        << Screen();
  }
  session->Send(kAltG);
  ASSERT_TRUE(session->WaitForText("ADDRESS OR LABEL:", 10000)) << Screen();
  session->Send("START");
  session->Send(keys::kEnter);
  EXPECT_TRUE(WaitForCells(3, 25, "MEMORY   $B700-$B73F")) << Screen();
}

}  // namespace
}  // namespace morva::testing
