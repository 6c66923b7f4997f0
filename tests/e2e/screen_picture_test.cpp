// The picture of the screen in docs/ is the program as it is: drawn again from the
// running program, it must equal the committed one.
#include "screen_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace morva::testing {
namespace {

TEST(ScreenPicture, TheCommittedPictureShowsTheProgramAsItIs) {
  std::string error;
  const std::string svg = CaptureCounterScreen(MORVA_SOURCE_DIR, error);
  ASSERT_FALSE(svg.empty()) << error;
  const std::filesystem::path committed =
      std::filesystem::path(MORVA_SOURCE_DIR) / "docs" / "morva-screen.svg";
  std::ifstream file(committed, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (text.str() != svg) {
    const std::string fresh = BuildPath("tests/e2e/morva-screen.svg");
    std::ofstream(fresh, std::ios::binary) << svg;
    FAIL() << committed << " no longer shows the program; the screen now is in " << fresh
           << " (build/tests/e2e/screen_picture writes it to docs/)";
  }
}

TEST(ScreenPicture, CellsBecomeRectanglesAndRunsOfText) {
  SessionOptions options;
  options.argv = {"/bin/sh", "-c",
                  "printf '\\033[0;37;44m\\033[2J\\033[H\\342\\225\\224A<&\\033[93mB'; sleep 5"};
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitForText("B", kScreenDeadlineMs));
  const std::string svg = ScreenSvg(session);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\"", 0),
            0u);
  // Row 1 is blue behind all 80 cells; the frame corner and the escaped text in grey,
  // then B in yellow.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"800\" height=\"20\" fill=\"#0000aa\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("fill=\"#aaaaaa\" textLength=\"40\" lengthAdjust=\"spacingAndGlyphs\">"
                     "\xE2\x95\x94"
                     "A&lt;&amp;</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"40\" y=\"15\" fill=\"#ffff55\""), std::string::npos) << svg;
}

}  // namespace
}  // namespace morva::testing
