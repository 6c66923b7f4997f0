// The stored images cell by cell: sizes, the attribute regions of the debugger
// layout and of the dialogs, and the characters that carry meaning (frames, shades,
// captions, hot letters).
#include "frame/screen_images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/screen.h"
#include "platform/fake_console.h"

namespace morva {
namespace {

// The characters of `count` cells of an image row, from `column` on, as a string.
std::string ImageText(const ScreenImage& image, int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(ImageCharacter(image, column + i, row));
  return text;
}

struct SizeCase {
  const char* name;
  // The type has no parameters, so an image that also comes by language needs an overload without
  // arguments; a default argument would not convert to this pointer.
  const ScreenImage& (*image)();
  int rows;
  int columns;
};

TEST(ScreenImages, EveryImageHasItsSize) {
  const SizeCase cases[] = {
      {"MainScreenImage", MainScreenImage, 25, 80},
      {"EditorMenuLineImage", EditorMenuLineImage, 1, 80},
      {"EditorBottomLineImage", EditorBottomLineImage, 1, 80},
      {"InfoBoxImage", InfoBoxImage, 7, 23},
      {"SavedBoxImage", SavedBoxImage, 6, 25},
      {"VerifyBoxImage", VerifyBoxImage, 6, 24},
      {"SaveAsBoxImage", SaveAsBoxImage, 7, 30},
      {"CtrlQMenuImage", CtrlQMenuImage, 4, 18},
      {"FindBoxImage", FindBoxImage, 4, 37},
      {"FindReplaceBoxImage", FindReplaceBoxImage, 5, 37},
      {"FilesMenuImage", FilesMenuImage, 10, 19},
      {"CursorKeysImage", CursorKeysImage, 4, 13},
      {"CursorKeysDimImage", CursorKeysDimImage, 4, 13},
      {"ResetBoxImage", ResetBoxImage, 3, 24},
      {"PressResetBoxImage", PressResetBoxImage, 3, 24},
      {"BootNoteImage", BootNoteImage, 5, 44},
      {"BootJumpImage", BootJumpImage, 6, 44},
  };
  for (const SizeCase& c : cases) {
    const ScreenImage& image = c.image();
    // An image starts with two bytes, rows less one and columns less one, followed by two bytes
    // for a cell. InfoBoxImage with 7 rows and 23 columns begins with 6 and 22 and is 2 + 2 * 7 *
    // 23 = 324 bytes long.
    EXPECT_EQ(image[0], c.rows - 1) << c.name;
    EXPECT_EQ(image[1], c.columns - 1) << c.name;
    EXPECT_EQ(image.size(), 2u + 2u * c.rows * c.columns) << c.name;
    // No glyph fell back to '?' in the conversion (no image shows a question mark
    // except the verify box's "??").
    if (std::string(c.name) == "VerifyBoxImage") continue;
    for (int row = 1; row <= c.rows; ++row) {
      for (int column = 1; column <= c.columns; ++column) {
        EXPECT_NE(ImageCharacter(image, column, row), '?') << c.name << " " << column << "," << row;
      }
    }
  }
}

// A rectangle of cells with one attribute; later regions of a list override earlier ones.
struct Region {
  // The edges are 1-based and belong to the rectangle, so {2, 1, 4, 1} covers three cells of row
  // 1.
  int left, top, right, bottom;
  uint8_t attribute;
};

// Checks every cell of the image against the regions, which must cover it.
void ExpectRegions(const char* name, const ScreenImage& image, const std::vector<Region>& regions) {
  for (int row = 1; row <= ImageRows(image); ++row) {
    for (int column = 1; column <= ImageColumns(image); ++column) {
      // -1 lies outside the range of an attribute byte, so it can mark a cell that no region
      // covers.
      int expected = -1;
      for (const Region& r : regions) {
        if (column >= r.left && column <= r.right && row >= r.top && row <= r.bottom) {
          // There is no break: the last region that holds the cell wins, so a list goes from large
          // areas to the details inside them.
          expected = r.attribute;
        }
      }
      // ASSERT returns from this helper alone; the calling test goes on with its next image.
      ASSERT_NE(expected, -1) << name << ": no region for " << column << "," << row;
      EXPECT_EQ(ImageAttribute(image, column, row), expected)
          << name << " cell " << column << "," << row << " '"
          << static_cast<char>(ImageCharacter(image, column, row)) << "'";
    }
  }
}

TEST(ScreenImages, MainScreenAttributeRegions) {
  // Order matters in this list. Cell (60, 20) first gets 0x3F from the INFO box and then 0x3E from
  // its inside. In the register panel rows 2, 9 and 16 keep 0x3F, as the two inner rectangles stop
  // at rows 8 and 15. A colour for a whole area has to stand before the details it contains.
  ExpectRegions("MainScreenImage", MainScreenImage(),
                {
                    // Top line with the shade cells and the hot keys.
                    {1, 1, 57, 1, 0x70},
                    {2, 1, 4, 1, 0x74},
                    {12, 1, 13, 1, 0x74},  // F7
                    {29, 1, 30, 1, 0x74},  // F8
                    {41, 1, 42, 1, 0x74},  // F9
                    {58, 1, 58, 1, 0x0F},
                    {79, 1, 80, 1, 0x0F},
                    {59, 1, 78, 1, 0x70},
                    // Listing window, separator, source window.
                    {1, 2, 11, 19, 0x1E},
                    {12, 2, 12, 19, 0x1F},
                    {13, 2, 57, 19, 0x1E},
                    // Register panel: frame around black-on-cyan contents.
                    {58, 2, 80, 16, 0x3F},
                    {59, 3, 79, 8, 0x30},
                    {59, 10, 79, 15, 0x30},
                    // Key captions.
                    {58, 17, 80, 18, 0x70},
                    {59, 17, 60, 17, 0x74},  // F5
                    {67, 17, 69, 17, 0x74},  // F11
                    {59, 18, 60, 18, 0x74},  // F6
                                             // INFO box.
                    {58, 19, 80, 25, 0x3F},
                    {59, 20, 79, 24, 0x3E},
                    // Memory panel; column 57 between it and the INFO box stays window colour.
                    {1, 20, 56, 25, 0x1F},
                    {2, 21, 55, 24, 0x1E},
                    {7, 20, 54, 20, 0x70},
                    {2, 25, 55, 25, 0x70},
                    {24, 25, 26, 25, 0x74},  // F10
                    {41, 25, 42, 25, 0x74},  // F1
                    {49, 25, 50, 25, 0x74},  // F2
                    {57, 20, 57, 25, 0x1E},
                });
}

TEST(ScreenImages, MainScreenTextsStandWhereOthersWriteOverThem) {
  const ScreenImage& image = MainScreenImage();
  EXPECT_EQ(ImageText(image, 4, 1, 5), "Files");
  EXPECT_EQ(ImageText(image, 12, 1, 13), "F7=SingleStep");
  EXPECT_EQ(ImageText(image, 59, 1, 20), " Wendur  electronic ");
  EXPECT_EQ(ImageCharacter(image, 58, 1), 0xB1);  // medium shade
  EXPECT_EQ(ImageCharacter(image, 80, 1), 0xB1);
  EXPECT_EQ(ImageCharacter(image, 12, 2), 0xBA);  // separator
  EXPECT_EQ(ImageCharacter(image, 12, 19), 0xBA);
  EXPECT_EQ(ImageCharacter(image, 58, 2), 0xC9);
  EXPECT_EQ(ImageCharacter(image, 80, 2), 0xBB);
  EXPECT_EQ(ImageCharacter(image, 58, 9), 0xCC);
  EXPECT_EQ(ImageCharacter(image, 80, 9), 0xB9);
  EXPECT_EQ(ImageCharacter(image, 63, 4), 0xB3);  // single line of the legend
  EXPECT_EQ(ImageCharacter(image, 73, 4), 0xC0);
  EXPECT_EQ(ImageText(image, 75, 4, 5), "CARRY");
  // The register row shows one value in three ways: hex 13 is binary 00010011 and decimal 19.
  EXPECT_EQ(ImageText(image, 59, 10, 21), "A= $  13 00010011  19");
  // The captions have to match the red cells of the region list: F5 fills columns 59 and 60, and
  // F11 starts at 67, after the six characters of F5=DOS and two blanks.
  EXPECT_EQ(ImageText(image, 59, 17, 22), "F5=DOS  F11=NoObjectc.");
  EXPECT_EQ(ImageText(image, 59, 18, 22), "F6=Read RAM from RS232");
  EXPECT_EQ(ImageText(image, 65, 19, 6), " INFO ");
  // Sixteen headings of three cells fill 48 columns, 7 to 54, so the digits of 0F stand in columns
  // 53 and 54.
  EXPECT_EQ(ImageText(image, 7, 20, 48), " 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
  // Counted from column 2, F10 falls on 24 to 26, F1 on 41 and 42 and F2 on 49 and 50, the cells
  // that are red in the attribute test. A word of another length here shifts the keys and needs
  // new regions there.
  EXPECT_EQ(ImageText(image, 2, 25, 54), " REGISTER $1000-$103F F10=RAM/REGISTER F1=Help F2=SAVE");
  EXPECT_EQ(ImageCharacter(image, 1, 20), 0xC9);
  EXPECT_EQ(ImageCharacter(image, 56, 25), 0xBC);
  EXPECT_EQ(ImageCharacter(image, 57, 25), ' ');
  EXPECT_EQ(ImageCharacter(image, 80, 25), 0xBC);
}

TEST(ScreenImages, EditorLines) {
  const ScreenImage& menu = EditorMenuLineImage();
  EXPECT_EQ(ImageText(menu, 1, 1, 28), " F1=HELP   F2=SAVE  F3=Files");
  EXPECT_EQ(ImageText(menu, 29, 1, 52), std::string(52, ' '));
  // Unlike on the main screen, the key names have no colour of their own here; one region covers
  // the whole line.
  ExpectRegions("EditorMenuLineImage", menu, {{1, 1, 80, 1, 0x70}});
  EXPECT_EQ(ImageText(EditorBottomLineImage(), 1, 1, 80), std::string(80, ' '));
  ExpectRegions("EditorBottomLineImage", EditorBottomLineImage(), {{1, 1, 80, 1, 0x70}});
}

TEST(ScreenImages, CyanBoxesAreBrightWhiteExceptTheirBlackCells) {
  ExpectRegions("InfoBoxImage", InfoBoxImage(), {{1, 1, 23, 7, 0x3F}, {19, 6, 22, 6, 0x30}});
  ExpectRegions("SavedBoxImage", SavedBoxImage(), {{1, 1, 25, 6, 0x3F}, {2, 4, 2, 4, 0x30}});
  ExpectRegions("VerifyBoxImage", VerifyBoxImage(), {{1, 1, 24, 6, 0x3F}, {2, 4, 2, 5, 0x30}});
  ExpectRegions("SaveAsBoxImage", SaveAsBoxImage(), {{1, 1, 30, 7, 0x3F}, {2, 4, 2, 5, 0x30}});
}

TEST(ScreenImages, GreyWindowsShowTheirKeyLettersInRed) {
  ExpectRegions("CtrlQMenuImage", CtrlQMenuImage(), {{1, 1, 18, 4, 0x70}, {2, 2, 2, 3, 0x74}});
  ExpectRegions("FindBoxImage", FindBoxImage(),
                {{1, 1, 37, 4, 0x70}, {16, 1, 21, 1, 0x74}, {2, 2, 2, 3, 0x74}});
  // Columns 4 and 11 of the top row are the F and the A of the caption F=FIND A=Find/Replace,
  // which starts at column 4.
  ExpectRegions(
      "FindReplaceBoxImage", FindReplaceBoxImage(),
      {{1, 1, 37, 5, 0x70}, {4, 1, 4, 1, 0x74}, {11, 1, 11, 1, 0x74}, {2, 2, 2, 4, 0x74}});
  ExpectRegions("FilesMenuImage", FilesMenuImage(),
                {{1, 1, 19, 10, 0x70},
                 {2, 2, 2, 5, 0x74},    // L P N S
                 {2, 7, 2, 7, 0x74},    // D
                 {3, 8, 3, 8, 0x74},    // O of DOS-SYSTEM
                 {2, 9, 2, 9, 0x74}});  // E
  ExpectRegions("ResetBoxImage", ResetBoxImage(), {{1, 1, 24, 3, 0x4F}});
  ExpectRegions("PressResetBoxImage", PressResetBoxImage(), {{1, 1, 24, 3, 0x4F}});
}

TEST(ScreenImages, BootNotesHaveMarginFrameTextAndShade) {
  ExpectRegions(
      "BootNoteImage", BootNoteImage(),
      {{1, 1, 1, 5, 0x17}, {2, 1, 43, 5, 0x1F}, {3, 2, 42, 4, 0x30}, {44, 1, 44, 5, 0x1E}});
  // This image has a sixth row. Its shade is column 44 and row 6, both 0x0F, so it does not matter
  // which of the two regions decides the corner (44, 6). BootNoteImage ends at row 5, and its
  // column 44 is 0x1E.
  ExpectRegions("BootJumpImage", BootJumpImage(),
                {{1, 1, 1, 5, 0x17},
                 {2, 1, 43, 5, 0x1F},
                 {3, 2, 42, 4, 0x30},
                 {44, 1, 44, 6, 0x0F},
                 {1, 6, 44, 6, 0x0F}});
  // The boot notes have double sides but single top and bottom lines, so their corners differ from
  // the 0xC9 and 0xBC of the dialogs.
  EXPECT_EQ(ImageCharacter(BootNoteImage(), 2, 1), 0xD6);   // ╓
  EXPECT_EQ(ImageCharacter(BootNoteImage(), 43, 1), 0xB7);  // ╖
  EXPECT_EQ(ImageCharacter(BootNoteImage(), 2, 5), 0xD3);   // ╙
  EXPECT_EQ(ImageCharacter(BootNoteImage(), 43, 5), 0xBD);  // ╜
  EXPECT_EQ(ImageCharacter(BootNoteImage(), 10, 1), 0xC4);  // ─
  EXPECT_EQ(ImageText(BootNoteImage(), 5, 4, 33), "bytes in the RAM (addr. $00 -$FF)");
  EXPECT_EQ(ImageText(BootJumpImage(), 22, 5, 17), " Any KEY to EXIT ");
  EXPECT_EQ(ImageCharacter(BootJumpImage(), 44, 1), 0xB1);
  EXPECT_EQ(ImageCharacter(BootJumpImage(), 1, 6), 0xB1);
}

struct CellCase {
  const char* name;
  const ScreenImage& (*image)();
  int column;
  int row;
  uint8_t character;
};

TEST(ScreenImages, DialogFramesShadesAndCaptions) {
  // The shades differ between boxes: SavedBoxImage has 0xB1 in its column, 0xB0 in its row and
  // 0xB1 in the corner, while SaveAsBoxImage has 0xB0 in the corner. The digits in the dim cursor
  // keys are filling that cannot be seen, because foreground and background are the same colour
  // there.
  const CellCase cases[] = {
      {"InfoBox top left", InfoBoxImage, 1, 1, 0xC9},
      {"InfoBox bottom right", InfoBoxImage, 23, 7, 0xBC},
      {"InfoBox title I", InfoBoxImage, 9, 1, 'I'},
      {"InfoBox blank after title", InfoBoxImage, 14, 1, ' '},
      {"SavedBox shade column", SavedBoxImage, 25, 1, 0xB1},
      {"SavedBox shade row", SavedBoxImage, 1, 6, 0xB0},
      {"SavedBox shade row end", SavedBoxImage, 25, 6, 0xB1},
      {"SavedBox F of FILE", SavedBoxImage, 7, 3, 'F'},
      {"SaveAsBox input corner", SaveAsBoxImage, 13, 2, 0xDA},
      {"SaveAsBox input edge", SaveAsBoxImage, 13, 3, 0xB3},
      {"SaveAsBox input bottom right", SaveAsBoxImage, 27, 4, 0xD9},
      {"SaveAsBox shade column", SaveAsBoxImage, 30, 6, 0xB1},
      {"SaveAsBox shade row", SaveAsBoxImage, 30, 7, 0xB0},
      {"FilesMenu bottom right", FilesMenuImage, 19, 10, 0xBC},
      {"CtrlQ E of Esc", CtrlQMenuImage, 8, 4, 'E'},
      {"FindReplace bottom right", FindReplaceBoxImage, 37, 5, 0xBC},
      {"CursorKeys upper key", CursorKeysImage, 6, 1, 0xDC},
      {"CursorKeys upper key bottom", CursorKeysImage, 8, 2, 0xDF},
      {"CursorKeys left key", CursorKeysImage, 2, 3, 0xDB},
      {"CursorKeysDim upper key", CursorKeysDimImage, 6, 1, 0xDC},
      {"CursorKeysDim grey", CursorKeysDimImage, 1, 1, '7'},
      {"CursorKeysDim bottom key", CursorKeysDimImage, 2, 3, '0'},
      {"CursorKeysDim between keys", CursorKeysDimImage, 5, 3, '7'},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(ImageCharacter(c.image(), c.column, c.row), c.character) << c.name;
  }
  EXPECT_EQ(ImageText(VerifyBoxImage(), 4, 3, 17), "SAVE FILE NOW  ??");
  EXPECT_EQ(ImageText(VerifyBoxImage(), 9, 1, 8), " VERIFY ");
  EXPECT_EQ(ImageText(SaveAsBoxImage(), 4, 3, 9), "Filename:");
  EXPECT_EQ(ImageText(SaveAsBoxImage(), 4, 6, 12), " ESC = Exit ");
  EXPECT_EQ(ImageText(CtrlQMenuImage(), 6, 1, 8), " CTRL_Q ");
  EXPECT_EQ(ImageText(FindReplaceBoxImage(), 4, 1, 21), "F=FIND A=Find/Replace");
  EXPECT_EQ(ImageText(FindReplaceBoxImage(), 24, 5, 12), " ESC = EXIT ");
  EXPECT_EQ(ImageText(FilesMenuImage(), 2, 9, 17), "EXIT       ALT-X ");
  EXPECT_EQ(ImageText(ResetBoxImage(), 4, 2, 16), "TRANSMIT - RESET");
  EXPECT_EQ(ImageText(PressResetBoxImage(), 4, 2, 15), "PRESS RESET-KEY");
  EXPECT_EQ(ImageText(ResetBoxImage(), 8, 3, 15), " Any key = Exit");
  EXPECT_EQ(ImageText(CursorKeysImage(), 1, 4, 13), " Cursor-Keys ");
}

TEST(ScreenImages, CursorKeyPictures) {
  // The upper key is one row high but straddles rows 1 and 2, with lower half blocks (0xDC) above
  // and upper half blocks (0xDF) below. That is why its attribute 0x7E keeps the picture's grey as
  // background and gives the key its colour through the foreground.
  ExpectRegions("CursorKeysImage", CursorKeysImage(),
                {{1, 1, 13, 4, 0x70},
                 {6, 1, 8, 2, 0x7E},
                 {2, 3, 4, 3, 0x2E},
                 {6, 3, 8, 3, 0x2E},
                 {10, 3, 12, 3, 0x2E}});
  // With 0x77 and 0x00 the foreground equals the background, so the 7 and 0 in those cells show as
  // plain grey and black areas. Under another attribute the digits would become visible.
  ExpectRegions("CursorKeysDimImage", CursorKeysDimImage(),
                {{1, 1, 13, 3, 0x77},
                 {6, 1, 8, 2, 0x70},
                 {2, 3, 4, 3, 0x00},
                 {6, 3, 8, 3, 0x00},
                 {10, 3, 12, 3, 0x00},
                 {1, 4, 13, 4, 0x7E}});
  // Same shape: the dim picture's caption is the lit one's.
  EXPECT_EQ(ImageText(CursorKeysDimImage(), 1, 4, 13), ImageText(CursorKeysImage(), 1, 4, 13));
}

TEST(ScreenImages, InfoBoxDrawnAtItsPlaceFillsColumns58To80) {
  FakeClock clock;
  FakeConsole console(clock);
  VideoMemory& video = console.Video();
  // The x filling marks untouched cells, so a box drawn too far left or too high is noticed at
  // column 57 or row 18.
  for (uint16_t& cell : video.cells) cell = MakeCell('x', 0x07);
  // 58 + 23 - 1 = 80 and 19 + 7 - 1 = 25, so the box ends exactly at the screen's right and bottom
  // edges.
  DrawImage(video, InfoBoxImage(), 58, 19);
  for (int row = 19; row <= 25; ++row) {
    EXPECT_EQ(CellCharacter(video.At(57, row)), 'x') << row;
    EXPECT_EQ(CellAttribute(video.At(58, row)), 0x3F) << row;
    EXPECT_EQ(CellAttribute(video.At(80, row)), 0x3F) << row;
  }
  EXPECT_EQ(CellCharacter(video.At(58, 19)), 0xC9);
  EXPECT_EQ(CellCharacter(video.At(80, 25)), 0xBC);
  EXPECT_EQ(CellCharacter(video.At(80, 18)), 'x');
}

TEST(ScreenImageLanguages, EnglishImagesKeepTheLayoutAndChangeOnlyTheirWords) {
  struct Case {
    const ScreenImage& german;
    const ScreenImage& english;
    int column;
    int row;
    std::string german_words;
    std::string english_words;
  };
  // The words of a pair have the same length, with a blank as padding in German: the added s of
  // loads moves the rest of the line by one cell and uses up the blank at its end. Longer words
  // would touch cells that have to stay equal.
  const Case cases[] = {
      {MainScreenImage(), MainScreenImage(Language::kEnglish), 69, 7, "NEGATIV ", "NEGATIVE"},
      {BootNoteImage(), BootNoteImage(Language::kEnglish), 5, 3,
       "load a user program of exactly 256 ", "loads a user program of exactly 256"},
  };
  for (const Case& c : cases) {
    // The loop below takes offsets from the German image for both, so it must not start on images
    // of different size.
    ASSERT_EQ(c.german.size(), c.english.size());
    const int length = static_cast<int>(c.english_words.size());
    EXPECT_EQ(ImageText(c.german, c.column, c.row, length), c.german_words);
    EXPECT_EQ(ImageText(c.english, c.column, c.row, length), c.english_words);
    // Every other cell, and every attribute, is the same in both.
    for (int row = 1; row <= ImageRows(c.german); ++row) {
      for (int column = 1; column <= ImageColumns(c.german); ++column) {
        const size_t offset = ImageCellOffset(c.german, column, row);
        // Attributes are compared before the changed words are skipped, so the colours under those
        // words are covered as well.
        EXPECT_EQ(c.german[offset + 1], c.english[offset + 1]) << column << "," << row;
        if (row == c.row && column >= c.column && column < c.column + length) continue;
        EXPECT_EQ(c.german[offset], c.english[offset]) << column << "," << row;
      }
    }
  }
  // German is the default, and asking for it by name gives the same object, not an equal copy.
  EXPECT_EQ(&MainScreenImage(Language::kGerman), &MainScreenImage());
}

}  // namespace
}  // namespace morva
