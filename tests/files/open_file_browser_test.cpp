// The open-file browser on a temporary directory: the pattern column, the file panel,
// their keys, the layout and attributes, and the Linux realities (case, long names,
// more names than the panel's rows).
#include "files/open_file_browser.h"

#include <gtest/gtest.h>

#include "files/file_list_panel.h"
#include "files_fixture.h"
#include "frame/key_codes.h"
#include "frame/screen_images.h"

namespace morva {
namespace {

// Drives the browser with queued keys over files made in a temporary directory. Open lets the keys
// finish the dialog and yields its results: the number of names matching the chosen pattern or -1,
// the file in chosen, and the pattern. OpenAndStop gives too few keys to finish, so the dialog's
// picture stays on the screen for Row, Character and Attribute to read. pattern goes in as the
// entry choice and comes back changed, so it carries over when a test opens the browser again. The
// pattern list, the short names and the file panel are also called directly.
class BrowserTest : public ::testing::Test, public testing::FilesFixture {
 protected:
  int Open() { return OpenFileBrowser(frame, 5, 3, pattern, chosen); }
  // Runs the browser until its keys run out, leaving its screen to be read.
  void OpenAndStop() {
    // The limit is set relative to the waits already made, so a test can call this more than once.
    // Reaching it throws out of the browser, before the screen is restored.
    console.SetIdleWaitLimit(console.waits() + 3);
    EXPECT_THROW(Open(), std::runtime_error);
  }
  void Keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t code : codes) console.AddKey(code);
  }
  std::string pattern{"*.ASS"};
  std::string chosen;
};

TEST_F(BrowserTest, PatternListTakesOneDistinctExtensionPerFile) {
  struct Case {
    std::vector<const char*> files;
    std::vector<std::string> patterns;
  } cases[] = {
      {{"PROG.ASS", "PROG.LST", "PROG.OBJ", "LX.EXE", "README"}, {"*.ASS", "*.LST"}},
      {{"A.C", "B.CT"}, {"*.C", "*.CT"}},
      {{"a.ass", "B.ASS", "c.obj", "D.Exe", "e.ms", ".hidden.txt"}, {"*.ASS"}},
      {{"archive.tar.gz", "notes.md"}, {"*.gz", "*.md"}},  // the last dot
      {{"ends.", "x.C", ".profile"}, {"*.C"}},
  };
  for (const Case& c : cases) {
    // The cases share one directory, so the files of the case before have to go or their
    // extensions would be listed as well.
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      std::filesystem::remove_all(entry.path());
    }
    // A directory with a dot in its name must not add a *.dir pattern.
    std::filesystem::create_directories(directory_ / "sub.dir");
    for (const char* name : c.files) MakeFile(name);
    EXPECT_EQ(BuildPatternList("."), c.patterns) << c.files.front();
  }
}

TEST_F(BrowserTest, SixteenPatternsAtMostAndThenSorted) {
  const char* extensions[] = {"Q", "B", "T", "A", "M", "C", "S", "D", "R", "E",
                              "P", "F", "O", "G", "N", "H", "L", "I", "K", "J"};
  // Numbers from 10 up have two digits throughout, so name order is the order of creation. The
  // extensions are out of order to tell cutting before sorting from the reverse: L, I, K and J are
  // lost here, whereas sorting first would lose Q, R, S and T.
  for (int i = 0; i < 20; ++i) MakeFile("F" + std::to_string(10 + i) + "." + extensions[i]);
  std::vector<std::string> patterns = BuildPatternList(".");
  // Files F10..F25 come first in name order: their 16 extensions, sorted.
  std::vector<std::string> expected;
  for (int i = 0; i < 16; ++i) expected.push_back(std::string("*.") + extensions[i]);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(patterns, expected);
}

TEST_F(BrowserTest, ManyExtensionsNeverPushOutTheEntryPatternOrAss) {
  for (int i = 0; i < 20; ++i) MakeFile("F" + std::to_string(10 + i) + ".X" + std::to_string(i));
  MakeFiles({"ZZ.ass", "ZZ.lst"});  // last in name order
  const std::vector<std::string> patterns = BuildPatternList(".", "*.LST");
  // There are 22 extensions for 16 places. The entry pattern and *.ass each take one even though
  // their files come last, which leaves 14 for the others. *.LST is found without regard to case
  // and listed as the file spells it, *.lst.
  ASSERT_EQ(patterns.size(), 16u);
  EXPECT_TRUE(std::is_sorted(patterns.begin(), patterns.end()));
  EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.ass"), patterns.end());
  EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.lst"), patterns.end());
  EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.X0"), patterns.end());
  EXPECT_EQ(std::find(patterns.begin(), patterns.end(), "*.X19"), patterns.end());
}

TEST_F(BrowserTest, AllFilesPatternKeepsTheColumnInsideTheFrame) {
  for (int i = 0; i < 20; ++i) MakeFile("F" + std::to_string(10 + i) + ".X" + std::to_string(i));
  pattern = kAllFilesPattern;
  OpenAndStop();
  EXPECT_EQ(Row(7, 4, 3), "*.*");
  EXPECT_EQ(Row(7, 19, 2), "*.");  // sixteen patterns: rows 4 to 19
  // A seventeenth pattern would land in row 20, on the bottom border, so the corner and the line
  // must be intact.
  EXPECT_EQ(Row(5, 20, 8), std::string(1, '\xC8') + std::string(7, '\xCD'));
}

TEST_F(BrowserTest, LongPatternsAreCutVisibly) {
  MakeFiles({"notes.backup"});
  OpenAndStop();
  // The column is six cells wide: the first five characters stay and a ~ marks the cut. What Open
  // hands back is the whole pattern.
  EXPECT_EQ(Row(7, 4, 6), "*.bac~");
  Keys({key::kEnter});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(pattern, "*.backup");
}

TEST_F(BrowserTest, LayoutAndAttributes) {
  MakeFiles({"PROG.ASS", "ZED.ASS", "ALPHA.ASS", "PROG.LST"});
  // Differs from the 0x70 of the dialog, so the highlighted pattern can be told from the others by
  // its attribute.
  frame.text_attribute = 0x1F;
  clock.SetTimeOfDay(10, 20, 30);
  OpenAndStop();
  EXPECT_EQ(Character(5, 3), 0xC9);
  EXPECT_EQ(Character(60, 20), 0xBC);
  EXPECT_EQ(Row(23, 3, 11), " Open File ");
  EXPECT_EQ(Attribute(23, 3), 0x70);
  EXPECT_EQ(Row(7, 4, 6), "*.ASS ");
  EXPECT_EQ(Attribute(7, 4), 0x1F);
  // The highlight covers the full six cells, columns 7 to 12, and stops before column 13.
  EXPECT_EQ(Attribute(12, 4), 0x1F);
  EXPECT_EQ(Attribute(13, 4), 0x70);
  EXPECT_EQ(Row(7, 5, 5), "*.LST");
  EXPECT_EQ(Attribute(7, 5), 0x70);
  EXPECT_EQ(Character(14, 4), 0xC9);  // the panel's own frame
  EXPECT_EQ(Character(59, 15), 0xBC);
  EXPECT_EQ(Row(16, 5, 12), "ALPHA.ASS   ");  // sorted, three to a row
  EXPECT_EQ(Row(31, 5, 8), "PROG.ASS");
  EXPECT_EQ(Row(46, 5, 7), "ZED.ASS");
  EXPECT_EQ(Row(50, 20, 2), "10");  // the clock in the bottom border
  EXPECT_EQ(Attribute(50, 20), 0x70);
}

TEST_F(BrowserTest, CursorKeysHintBlinksWithTheSeconds) {
  MakeFile("A.ASS");
  OpenAndStop();
  const ScreenImage& lit = CursorKeysImage();
  const ScreenImage& dim = CursorKeysDimImage();
  // The hint changes at every new second; after several seconds of waiting both
  // pictures must have been seen, and the screen holds one of them.
  auto matches = [&](const ScreenImage& image) {
    for (int r = 1; r <= ImageRows(image); ++r) {
      for (int c = 1; c <= ImageColumns(image); ++c) {
        if (frame.video().At(29 + c, 15 + r) !=
            MakeCell(ImageCharacter(image, c, r), ImageAttribute(image, c, r)))
          return false;
      }
    }
    return true;
  };
  const bool first = matches(lit);
  EXPECT_TRUE(first || matches(dim));
  clock.AdvanceMilliseconds(1000);
  OpenAndStop();
  EXPECT_TRUE(matches(lit) || matches(dim));
}

TEST_F(BrowserTest, EnterInThePatternColumnChoosesTheFirstName) {
  MakeFiles({"ZED.ASS", "ALPHA.ASS", "PROG.LST"});
  Keys({key::kEnter});
  // The result counts the names that match *.ASS, so PROG.LST is left out.
  EXPECT_EQ(Open(), 2);
  EXPECT_EQ(chosen, "ALPHA.ASS");
  EXPECT_EQ(pattern, "*.ASS");
}

TEST_F(BrowserTest, LowerCaseEntryPatternHighlightsTheFirst) {
  MakeFiles({"A.C", "B.LST"});
  pattern = "*.lst";
  Keys({key::kEnter});
  // The entry pattern is looked up in the list with its case: *.lst is not *.LST, so the highlight
  // falls on the first pattern, *.C.
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(chosen, "A.C");
  EXPECT_EQ(pattern, "*.C");
}

TEST_F(BrowserTest, PanelKeysMoveWithinTheNames) {
  // Seven names: rows of three, the last row holding one.
  MakeFiles({"A.ASS", "B.ASS", "C.ASS", "D.ASS", "E.ASS", "F.ASS", "G.ASS"});
  struct Case {
    // The first Right only enters the panel, on A.ASS; the names stand as A B C, D E F, G. Right
    // twice is therefore B, and Down leads to E. Below E there is no name, so another Down stays
    // there, while from A two Downs reach G.
    std::vector<uint16_t> keys;
    std::string chosen;
  } cases[] = {
      {{key::kRight, key::kEnter}, "A.ASS"},
      {{key::kRight, key::kRight, key::kRight, key::kEnter}, "C.ASS"},
      {{key::kRight, key::kRight, key::kRight, key::kRight, key::kEnter},
       "D.ASS"},                                        // on into the next row
      {{key::kRight, key::kUp, key::kEnter}, "A.ASS"},  // Up from the first row
      {{key::kRight, key::kDown, key::kDown, key::kEnter}, "G.ASS"},
      {{key::kRight, key::kDown, key::kDown, key::kDown, key::kEnter}, "G.ASS"},   // last row
      {{key::kRight, key::kRight, key::kDown, key::kDown, key::kEnter}, "E.ASS"},  // no name below
      {{key::kRight, key::kRight, key::kLeft, key::kEnter}, "A.ASS"},
  };
  for (const Case& c : cases) {
    for (uint16_t code : c.keys) console.AddKey(code);
    EXPECT_EQ(Open(), 7);
    EXPECT_EQ(chosen, c.chosen);
  }
}

TEST_F(BrowserTest, LeftOnTheFirstNameReturnsToTheEntryPattern) {
  MakeFiles({"A.ASS", "B.LST", "C.TXT"});
  // Down twice selects *.TXT and Right enters its names, but Left goes back to the pattern the
  // browser was opened with, *.ASS, and not to *.TXT.
  Keys({key::kDown, key::kDown, key::kRight, key::kLeft, key::kEnter});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(chosen, "A.ASS");
}

TEST_F(BrowserTest, UpAndDownChangeThePatternWithoutWrapping) {
  MakeFiles({"A.ASS", "B.LST"});
  Keys({key::kUp, key::kEnter});
  Open();
  EXPECT_EQ(chosen, "A.ASS");
  // Two patterns allow one step down; the second Down stays on *.LST.
  Keys({key::kDown, key::kDown, key::kEnter});
  Open();
  EXPECT_EQ(chosen, "B.LST");
  EXPECT_EQ(pattern, "*.LST");
}

TEST_F(BrowserTest, EscChoosesNothingAndRestoresTheScreen) {
  MakeFile("A.ASS");
  // Gives the screen known contents, so that cells left behind by the dialog would be noticed.
  FillScreen();
  const VideoMemory before = frame.video();
  Keys({key::kRight, key::kEsc});
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(pattern, "*.ASS");
  EXPECT_EQ(frame.video().cells, before.cells);
}

TEST_F(BrowserTest, EmptyDirectoryChoosesNothing) {
  // None of these names yields a pattern, so there is nothing for Enter to choose and no panel
  // entry for Right to reach.
  MakeFiles({"README", "X.OBJ", "LX.EXE"});
  Keys({key::kEnter});
  EXPECT_EQ(Open(), -1);
  Keys({key::kRight, key::kEnter});
  EXPECT_EQ(Open(), -1);
}

TEST_F(BrowserTest, NamesBeyondTheThirtiethScrollIntoThePanel) {
  for (int i = 0; i < 40; ++i) MakeFile("F" + std::to_string(100 + i) + ".ASS");
  // Down eleven times from the first name reaches row 12 (names 33..35).
  Keys({key::kRight});
  for (int i = 0; i < 11; ++i) console.AddKey(key::kDown);
  OpenAndStop();
  EXPECT_EQ(Character(14, 15), 0xC8);     // the panel's bottom border is intact
  // Right selects name 0, and eleven Downs of three names each lead to 33, F133. The panel shows
  // ten rows, 5 to 14, so the first two rows of names have scrolled away.
  EXPECT_EQ(Row(16, 14, 8), "F133.ASS");  // name 33 on the panel's last row
  EXPECT_EQ(Attribute(16, 14), 0x0F);
  Keys({key::kRight});
  for (int i = 0; i < 11; ++i) console.AddKey(key::kDown);
  Keys({key::kRight, key::kEnter});
  EXPECT_EQ(Open(), 40);
  EXPECT_EQ(chosen, "F134.ASS");
}

TEST_F(BrowserTest, ArrowShowsNamesBelowThePanelsRows) {
  // One name more than the thirty the panel holds, the smallest number that needs the arrow in the
  // bottom border.
  for (int i = 0; i < 31; ++i) MakeFile("F" + std::to_string(100 + i) + ".ASS");
  OpenAndStop();
  EXPECT_EQ(Character(57, 15), 0x19);
  EXPECT_EQ(Character(57, 4), 0xCD);
}

TEST_F(BrowserTest, LongNamesAreShownCutAndChosenWhole) {
  MakeFiles({"a_rather_long_name.ass", "Short.ASS"});
  OpenAndStop();
  // Names sort by byte value, so the capital S comes before the small a.
  EXPECT_EQ(Row(16, 5, 12), "Short.ASS   ");
  EXPECT_EQ(Row(31, 5, 13), "a_rath~e.ass ");
  Keys({key::kRight, key::kRight, key::kEnter});
  EXPECT_EQ(Open(), 2);
  EXPECT_EQ(chosen, "a_rather_long_name.ass");
}

TEST_F(BrowserTest, EveryNameOfALargeDirectoryCanBeReached) {
  for (int i = 0; i < 60; ++i) MakeFile("G" + std::to_string(100 + i) + ".ASS");
  Keys({key::kRight});
  for (int i = 0; i < 19; ++i) console.AddKey(key::kDown);
  Keys({key::kRight, key::kRight});
  OpenAndStop();
  // Row 20 of names (57..59) is the panel's last; rows above it are scrolled away.
  EXPECT_EQ(Row(46, 14, 8), "G159.ASS");
  EXPECT_EQ(Attribute(46, 14), 0x0F);
  EXPECT_EQ(Character(57, 4), 0x18);   // more above
  EXPECT_EQ(Character(57, 15), 0xCD);  // nothing below
  Keys({key::kRight});
  for (int i = 0; i < 19; ++i) console.AddKey(key::kDown);
  Keys({key::kRight, key::kRight, key::kEnter});
  EXPECT_EQ(Open(), 60);
  EXPECT_EQ(chosen, "G159.ASS");
}

TEST_F(BrowserTest, LongNamesStayDistinctAndTheHighlightedOneShowsWhole) {
  MakeFiles({"projectfile1.ass", "projectfile2.ass"});
  Keys({key::kRight, key::kRight});
  OpenAndStop();
  EXPECT_EQ(Row(16, 5, 12), "projec~1.ass");
  EXPECT_EQ(Row(31, 5, 12), "projec~2.ass");
  EXPECT_EQ(Row(16, 15, 18), " projectfile2.ass ");  // in the panel's bottom border
  // The name is chosen by its place in the list, so the shortened projec~1.ass never reaches
  // chosen.
  Keys({key::kRight, key::kRight, key::kLeft, key::kEnter});
  EXPECT_EQ(Open(), 2);
  EXPECT_EQ(chosen, "projectfile1.ass");
}

TEST_F(BrowserTest, Utf8NamesAreShownInTheScreensCharacters) {
  // The literal is split because b is a hexadecimal digit and would be read as part of the escape
  // before it.
  MakeFiles(
      {"\xC3\x9C"
       "bung.ass"});  // Übung.ass
  Keys({key::kRight});
  OpenAndStop();
  EXPECT_EQ(Row(16, 5, 9),
            "\x9A"
            "bung.ass");
  Keys({key::kEnter});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(chosen,
            "\xC3\x9C"
            "bung.ass");
}

TEST(NamesForFieldsTest, DistinctNamesNeverLookTheSame) {
  struct Case {
    std::vector<std::string> names;
    // The first form is six characters, a ~, the last one before the extension, and the extension.
    // If that makes two names alike, a longer tail is tried: alpha_one_x and alpha_two_x first
    // differ with three characters, giving alph~e_x and alph~o_x. Where this does not help, a
    // number takes the tail's place, as in same_s~1.ass. Width counts screen characters, so the
    // two-byte letter in the last case takes one cell.
    std::vector<std::string> shown;
  } cases[] = {
      {{"SHORT.ASS", "exactly12.ab"}, {"SHORT.ASS", "exactly12.ab"}},
      {{"projectfile1.ass", "projectfile2.ass"}, {"projec~1.ass", "projec~2.ass"}},
      {{"alpha_one_x.ass", "alpha_two_x.ass"}, {"alph~e_x.ass", "alph~o_x.ass"}},
      // Only the middle differs: the first form, and a number for the second.
      {{"aaaa_1_bbbbbbbbbb.ass", "aaaa_2_bbbbbbbbbb.ass"}, {"aaaa_1~b.ass", "aaaa_2~b.ass"}},
      {{"same_start_bbbbbbbbbb.ass", "same_start_cbbbbbbbbb.ass"},
       {"same_s~b.ass", "same_s~1.ass"}},
      {{"no_extension_at_all_here"}, {"no_ex~l_here"}},
      {{"\xC3\x9C"
        "bungsblatt_eins.txt"},
       {"\x9A"
        "bungs~s.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesForFields(c.names, 12), c.shown) << c.names.front();
  }
}

TEST_F(BrowserTest, FirstMatchingFileIgnoresCase) {
  MakeFiles({"zeta.ass", "Beta.ASS", "x.ct"});
  std::string name;
  // The result is 1 for found and 0 for none, not a count: two files match here. The first in name
  // order is taken.
  EXPECT_EQ(FirstMatchingFile("*.ass", name), 1);
  EXPECT_EQ(name, "Beta.ASS");
  EXPECT_EQ(FirstMatchingFile("*.CT", name), 1);
  EXPECT_EQ(name, "x.ct");
  // The whole extension has to match, so x.ct is no file for *.c.
  EXPECT_EQ(FirstMatchingFile("*.c", name), 0);
}

TEST_F(BrowserTest, FileListPanelCountsTheMatches) {
  MakeFiles({"B.ASS", "A.ASS"});
  EXPECT_EQ(FileListPanel(frame, 14, 4, 3, "*.ASS"), 2);
  EXPECT_EQ(Row(16, 5, 5), "A.ASS");
  // No match gives -1 and not 0, unlike FirstMatchingFile.
  EXPECT_EQ(FileListPanel(frame, 14, 4, 3, "*.LST"), -1);
}

}  // namespace
}  // namespace morva
