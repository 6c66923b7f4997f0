// The message table's language: chosen from the locale, MORVA_LANG over it; the exit
// line and the exit status of the user's own exit.
#include "frame/messages.h"

#include <gtest/gtest.h>

#include "frame/fatal_exit.h"
#include "frame/frame_fixture.h"
#include "platform/terminal_console.h"

namespace morva {
namespace {

TEST(ChooseLanguage, LocaleAndOverride) {
  // A null pointer stands for a variable that is not set. Without a usable morva_lang, the first
  // locale value that is neither null nor empty decides, even when it is C: LC_ALL, then
  // LC_MESSAGES, then LANG.
  struct Case {
    const char* morva_lang;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, Language::kEnglish},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", Language::kGerman},
      {nullptr, nullptr, nullptr, "de", Language::kGerman},
      {nullptr, nullptr, nullptr, "en_GB.UTF-8", Language::kEnglish},
      {nullptr, nullptr, nullptr, "C.UTF-8", Language::kEnglish},
      {nullptr, nullptr, "de_AT.UTF-8", "en_US.UTF-8", Language::kGerman},
      {nullptr, "C", "de_DE.UTF-8", "de_DE.UTF-8", Language::kEnglish},  // LC_ALL wins
      {nullptr, "", "", "de_CH.UTF-8", Language::kGerman},               // empty ones skipped
      {"en", nullptr, nullptr, "de_DE.UTF-8", Language::kEnglish},
      {"de", "C", nullptr, "en_US.UTF-8", Language::kGerman},
      {"fr", nullptr, nullptr, "de_DE.UTF-8", Language::kGerman},  // unknown: the locale
  };
  for (const Case& c : cases) {
    // Streaming a null char pointer is not allowed, so unset values are printed as a dash.
    EXPECT_EQ(ChooseLanguage(c.morva_lang, c.lc_all, c.lc_messages, c.lang), c.expected)
        << (c.morva_lang ? c.morva_lang : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
        << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(MessageTable, GermanColumnHoldsTheOriginalTexts) {
  EXPECT_STREQ(MessageText(Message::kEditorExit, Language::kGerman), "editor ausstieg");
  EXPECT_STREQ(MessageText(Message::kEditorExit, Language::kEnglish), "editor exit");
  EXPECT_STREQ(MessageText(Message::kSystemIntegrity, Language::kEnglish),
               "system integrity lost!!");
}

class NormalExitTest : public ::testing::Test, protected FrameFixture {};

TEST_F(NormalExitTest, TheUsersExitLeavesTheExitLineWithStatusZero) {
  for (const auto& [language, text] : {std::pair{Language::kGerman, "editor ausstieg"},
                                       std::pair{Language::kEnglish, "editor exit"}}) {
    // Both rounds use the same frame; changing its language between the exits has to change the
    // text.
    frame.language = language;
    try {
      NormalExit(frame);
      // Reaching this line means the exit came back to its caller, and FAIL then leaves the test.
      // Here the end of the program arrives as a FatalExitCalled exception that carries the text
      // and the status.
      FAIL() << "NormalExit returned";
    } catch (const FatalExitCalled& exit) {
      EXPECT_STREQ(exit.what(), text);
      EXPECT_EQ(exit.status, ExitStatus::kNormal);
    }
  }
}

TEST_F(NormalExitTest, AFatalMessageEndsWithStatusOneInTheFramesLanguage) {
  frame.language = Language::kEnglish;
  try {
    // The frame's language governs fatal messages too, but the status differs from the user's own
    // exit: kFailure here, kNormal there.
    FatalExit(frame, Message::kOutOfMemory);
    FAIL() << "FatalExit returned";
  } catch (const FatalExitCalled& exit) {
    EXPECT_STREQ(exit.what(), "out of memory");
    EXPECT_EQ(exit.status, ExitStatus::kFailure);
  }
}

TEST_F(NormalExitTest, TheFatalExitAsACallableEndsInTheFramesLanguage) {
  frame.language = Language::kGerman;
  const std::function<void(Message)> fatal_exit = FatalExitOf(frame);
  try {
    fatal_exit(Message::kSystemIntegrity);
    FAIL() << "the fatal exit returned";
  } catch (const FatalExitCalled& exit) {
    // The text in the exception is UTF-8, with two bytes for the umlaut, and not the code page's
    // single byte.
    EXPECT_STREQ(exit.what(), "Systemintegrität verletzt!!");
    EXPECT_EQ(exit.status, ExitStatus::kFailure);
  }
}

// The notice of a terminal smaller than 80 x 25, in the table's two languages: the full
// text while it fits, the short one when it does not, cut to a terminal narrower still.
TEST(SmallTerminalNotice, FullOrShortInTheLanguageAndNeverWiderThanTheTerminal) {
  struct Case {
    Language language;
    int columns;
    int rows;
    const char* expected;
  };
  // The full English text is 75 characters wide with these numbers, so it fits 80 columns but not
  // 60. The German one is 78 wide and misses a 77-column terminal by one. At 20 columns even the
  // short text is cut.
  const Case cases[] = {
      {Language::kEnglish, 80, 24,
       "MORVA needs a terminal of at least 80 x 25 characters (this one is 80 x 24)"},
      {Language::kGerman, 80, 24,
       "MORVA braucht ein Terminal von mindestens 80 x 25 Zeichen (dieses hat 80 x 24)"},
      {Language::kEnglish, 60, 25, "MORVA needs 80 x 25 (now 60 x 25)"},
      {Language::kGerman, 77, 40, "MORVA braucht 80 x 25 (jetzt 77 x 40)"},
      {Language::kEnglish, 20, 10, "MORVA needs 80 x 25 "},
      {Language::kGerman, 20, 10, "MORVA braucht 80 x 2"},
  };
  for (const Case& c : cases) {
    // The texts are passed in as formats, so the choice of language stays outside
    // SmallTerminalNotice.
    const SmallTerminalTexts texts{MessageText(Message::kSmallTerminal, c.language),
                                   MessageText(Message::kSmallTerminalShort, c.language)};
    EXPECT_EQ(SmallTerminalNotice(c.columns, c.rows, texts), c.expected)
        << c.columns << " x " << c.rows;
  }
}

// A terminal narrower than the short text cuts it between characters, not inside one.
TEST(SmallTerminalNotice, IsCutBetweenCharacters) {
  // Both texts are the same, so it does not matter which one is chosen. In UTF-8 ö and ß take two
  // bytes: the first three characters are four bytes and the first five are seven, so a cut after
  // 3 or 5 bytes would split a letter.
  const SmallTerminalTexts texts{"größer als %d x %d", "größer als %d x %d"};
  EXPECT_EQ(SmallTerminalNotice(3, 2, texts), "grö");
  EXPECT_EQ(SmallTerminalNotice(5, 2, texts), "größe");
}

}  // namespace
}  // namespace morva
