// The message table's language: chosen from the locale, MORVA_LANG over it; the exit
// line and the exit status of the user's own exit.
#include "frame/messages.h"

#include <gtest/gtest.h>

#include "frame/fatal_exit.h"
#include "frame/frame_fixture.h"

namespace morva {
namespace {

TEST(ChooseLanguage, LocaleAndOverride) {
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
    frame.language = language;
    try {
      NormalExit(frame);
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
    FatalExit(frame, Message::kOutOfMemory);
    FAIL() << "FatalExit returned";
  } catch (const FatalExitCalled& exit) {
    EXPECT_STREQ(exit.what(), "out of memory");
    EXPECT_EQ(exit.status, ExitStatus::kFailure);
  }
}

}  // namespace
}  // namespace morva
