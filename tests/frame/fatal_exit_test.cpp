// The fatal exit: the serial port released through its hook, the grey-on-black screen
// with the message, and the console's termination with the message.
#include "frame/fatal_exit.h"

#include <gtest/gtest.h>

#include "frame/frame_fixture.h"
#include "frame/screen.h"

namespace morva {
namespace {

class FatalExitTest : public ::testing::Test, protected FrameFixture {};

TEST_F(FatalExitTest, ReleasesTheSerialPortOnceAndEndsWithTheMessage) {
  int releases = 0;
  frame.release_serial_port = [&] { ++releases; };
  PutText(console.Video(), 30, 10, 0x1F, "source text");
  SetCursorShape(console.Video(), CursorShape::kNone);
  try {
    FatalExit(frame, kEditorExitMessage);
    FAIL() << "FatalExit returned";
  } catch (const FatalExitCalled& exit) {
    EXPECT_STREQ(exit.what(), "editor ausstieg");
  }
  EXPECT_EQ(releases, 1);
  const VideoMemory& video = console.Video();
  const std::string message = "editor ausstieg";
  for (int column = 1; column <= kScreenColumns; ++column) {
    const uint8_t expected = column <= 15 ? message[column - 1] : ' ';
    EXPECT_EQ(video.At(column, 1), MakeCell(expected, 0x07)) << column;
  }
  EXPECT_EQ(video.At(30, 10), MakeCell(' ', 0x07));
  EXPECT_EQ(video.cursor_shape, CursorShape::kNormal);
  EXPECT_EQ(video.cursor_row, 1);
  EXPECT_EQ(video.cursor_column, 16);  // no line end after the message
  // A second exit (say from a test that goes on) does not release the port again.
  EXPECT_THROW(FatalExit(frame, kOutOfMemoryMessage), FatalExitCalled);
  EXPECT_EQ(releases, 1);
}

TEST_F(FatalExitTest, WorksWithoutAnOpenSerialPort) {
  EXPECT_THROW(FatalExit(frame, kOutOfMemoryMessage), FatalExitCalled);
}

TEST_F(FatalExitTest, UmlautIsShownAsItsCodePageGlyph) {
  EXPECT_THROW(FatalExit(frame, kSystemIntegrityMessage), FatalExitCalled);
  EXPECT_EQ(CellCharacter(console.Video().At(15, 1)), 0x84);  // ä
  EXPECT_EQ(CellCharacter(console.Video().At(16, 1)), 't');
}

TEST(FatalExitMessages, AreTheProgramsOwnTexts) {
  EXPECT_STREQ(kOutOfMemoryMessage, "out of memory");
  EXPECT_STREQ(kRecentFilesOutOfMemoryMessage, "RECENTFILES:OUT OF MEMORY");
  EXPECT_STREQ(kSystemIntegrityMessage, "Systemintegrit\xC3\xA4t verletzt!!");
  EXPECT_STREQ(kNoMemory101Message, "err:101 no such memory");
  EXPECT_STREQ(kNoMemory104Message, "err:104 no such memory !!");
}

}  // namespace
}  // namespace morva
