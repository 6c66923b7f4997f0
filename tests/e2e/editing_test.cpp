// Editing in the real program: typed lines are assembled after a pause, errors show in
// the INFO box, F2 writes the file byte for byte, Alt-X asks before a modified text is
// left, and a file that is not a source gets the plain layout.
#include "e2e_fixture.h"

namespace morva::testing {
namespace {

constexpr char kProgram[] = "\tORG\t$B700\r\n\r\n* end\r\n";

class EditingTest : public EndToEndTest {
 protected:
  // Starts on PROG.ASS without a board and puts the cursor on its empty line 2.
  void OpenProgram() {
    WriteFile("PROG.ASS", kProgram);
    StartMorva({"PROG.ASS"});
    ASSERT_TRUE(PassTheResetPrompt()) << Screen();
    session->Send(keys::kDown);
    ASSERT_TRUE(session->WaitForText("LINE:  2", kScreenDeadlineMs)) << Screen();
  }
};

TEST_F(EditingTest, ATypedInstructionIsAssembledAfterAPauseAndSavedByteForByte) {
  OpenProgram();
  session->Send("\tLDAA\t#$12");
  // The listing beside the line shows its address and bytes once typing has paused.
  ASSERT_TRUE(session->WaitFor([&] { return session->RowText(3).rfind("B700 8612", 0) == 0; },
                               kScreenDeadlineMs))
      << Screen();
  // An unknown mnemonic on the next line: its error in the INFO box, with its line.
  session->Send(keys::kEnter);  // the new line starts with the TAB of the line above
  session->Send("FOO");
  ASSERT_TRUE(session->WaitForText("Z:3", kScreenDeadlineMs)) << Screen();
  // Mended, then saved: the file holds exactly the text, CR LF line ends included.
  for (int i = 0; i < 3; ++i) session->Send(keys::kBackspace);
  session->Pump(200);
  session->Send("NOP");
  ASSERT_TRUE(session->WaitFor([&] { return Screen().find("Z:3") == std::string::npos; },
                               kScreenDeadlineMs))
      << Screen();
  session->Send(keys::kF2);
  ASSERT_TRUE(session->WaitForText("FILE SAVED", kScreenDeadlineMs)) << Screen();
  EXPECT_EQ(ReadFile("PROG.ASS"), "\tORG\t$B700\r\n\tLDAA\t#$12\r\n\tNOP\r\n* end\r\n");
}

struct VerifyCase {
  const char* key;
  bool exits;
  bool saves;
};

// Names the case in test listings.
void PrintTo(const VerifyCase& answer, std::ostream* out) {
  *out << "answer " << (answer.key[0] == '\x1b' ? "Esc" : answer.key);
}

class AltXOnAModifiedText : public EditingTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(AltXOnAModifiedText, AsksAndHonoursTheAnswer) {
  OpenProgram();
  session->Send("\tNOP");
  session->Send(keys::kAltX);
  ASSERT_TRUE(session->WaitForText("SAVE FILE NOW", kScreenDeadlineMs)) << Screen();
  session->Send(GetParam().key);
  if (GetParam().exits) {
    EXPECT_EQ(session->WaitExit(15000), 0);
    EXPECT_EQ(session->RowText(1).substr(0, 15), "editor ausstieg");
  } else {
    session->Pump(500);
    EXPECT_TRUE(session->Running());
    EXPECT_EQ(Screen().find("SAVE FILE NOW"), std::string::npos) << Screen();
  }
  const std::string saved = "\tORG\t$B700\r\n\tNOP\r\n* end\r\n";
  EXPECT_EQ(ReadFile("PROG.ASS"), GetParam().saves ? saved : std::string(kProgram));
}

INSTANTIATE_TEST_SUITE_P(Answers, AltXOnAModifiedText,
                         ::testing::Values(VerifyCase{"\x1b", false, false},
                                           VerifyCase{"n", true, false},
                                           VerifyCase{"y", true, true},
                                           VerifyCase{"J", true, true}),
                         [](const ::testing::TestParamInfo<VerifyCase>& info) {
                           const char key = info.param.key[0];
                           return key == '\x1b' ? std::string("Esc") : std::string(1, key);
                         });

TEST_F(EditingTest, ANoteGetsThePlainLayoutWithItsNameInTheMenuLine) {
  StartMorva({"NOTES.TXT"});
  ASSERT_TRUE(session->WaitForText("Notes on the examples", 15000)) << Screen();
  EXPECT_EQ(session->RowText(1).substr(0, 28), " F1=HELP   F2=SAVE  F3=Files");
  EXPECT_EQ(session->RowText(1).substr(49, 9), "NOTES.TXT");
  EXPECT_EQ(session->AttributeAt(50, 1), 0x71);
  EXPECT_EQ(session->AttributeAt(1, 1), 0x70);
  EXPECT_EQ(session->RowText(2).substr(0, 21), "Notes on the examples");
  EXPECT_EQ(session->AttributeAt(1, 25), 0x70);
  EXPECT_EQ(Screen().find("TAVIN"), std::string::npos);
}

}  // namespace
}  // namespace morva::testing
