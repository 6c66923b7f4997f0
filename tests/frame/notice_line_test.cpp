// The entry line in the notice's place: its prompt and field in both layouts, the
// keys that edit it, Enter and Esc, and the place put back afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frame/frame.h"
#include "frame/key_codes.h"
#include "frame/notices.h"
#include "frame/screen.h"
#include "platform/fake_console.h"

namespace morva {
namespace {

// A fake console that runs `on_wait` once when the program waits for a key, so a test
// can look at the screen while the entry line stands on it.
class WatchedConsole : public FakeConsole {
 public:
  using FakeConsole::FakeConsole;
  void WaitUntil(int64_t deadline_ms, std::span<const int> fds) override {
    if (on_wait) {
      auto watch = std::move(on_wait);
      on_wait = nullptr;
      watch();
    }
    FakeConsole::WaitUntil(deadline_ms, fds);
  }
  std::function<void()> on_wait;
};

class NoticeLineTest : public ::testing::Test {
 protected:
  FakeClock clock;
  WatchedConsole console{clock};
  Frame frame{console, clock};

  std::string Text(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += static_cast<char>(CellCharacter(frame.video().At(column + i, row)));
    return text;
  }
  // Keys the console hands out one after the other; the screen is read at each one.
  void Keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t code : codes) console.AddKey(code);
  }
};

TEST_F(NoticeLineTest, TheFieldTakesTypedTextAndEnterGivesIt) {
  frame.layout = Layout::kAssembler;
  DrawImage(frame.video(), MainScreenImage(), 1, 1);
  SetCursor(frame.video(), 20, 5);
  console.AddText("$b6x");
  // Backspace takes the x back; Home, Del, End edit at both ends.
  Keys({key::kBackspace, key::kHome, key::kDel, '$', key::kEnd, '0', key::kLeft, '1', key::kEnter});
  const auto text = AskNoticeLine(frame, "ADDRESS OR LABEL:", 40);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "$b610");
  // The hint rows are back as the screen image has them, the cursor where it was.
  EXPECT_EQ(Text(58, 17, 23), " F5=DOS  F11=NoObjectc.");
  EXPECT_EQ(Text(58, 18, 23), " F6=Read RAM from RS232");
  EXPECT_FALSE(frame.notice_shown);
  EXPECT_EQ(frame.video().cursor_column, 20);
  EXPECT_EQ(frame.video().cursor_row, 5);
}

TEST_F(NoticeLineTest, PromptAndFieldStandInTheNoticePlaceInItsColours) {
  frame.layout = Layout::kAssembler;
  console.AddText("LOOP");
  // The screen is looked at while the entry waits for its next key.
  console.on_wait = [this] {
    EXPECT_EQ(Text(58, 17, 23), "ADDRESS OR LABEL:      ");
    EXPECT_EQ(Text(58, 18, 23), "LOOP                   ");
    for (int column = 58; column <= 80; ++column)
      EXPECT_EQ(CellAttribute(frame.video().At(column, 18)), 0x3E) << column;
    EXPECT_EQ(frame.video().cursor_column, 62);
    EXPECT_EQ(frame.video().cursor_row, 18);
    console.AddKey(key::kEsc);
  };
  EXPECT_FALSE(AskNoticeLine(frame, "ADDRESS OR LABEL:", 40));
}

TEST_F(NoticeLineTest, InThePlainLayoutTheBottomLineHoldsBoth) {
  frame.layout = Layout::kEditor;
  console.AddText("12345");
  console.on_wait = [this] {
    EXPECT_EQ(Text(1, 25, 26), "ADDRESS OR LABEL: 1234    ");
    console.AddKey(key::kEnter);
  };
  // The field takes no more than its length.
  const auto text = AskNoticeLine(frame, "ADDRESS OR LABEL:", 4);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "1234");
}

}  // namespace
}  // namespace morva
