/*
 * Turns a live run of the debugger into an SVG image. CaptureCounterScreen sets up a temporary
 * directory, a simulated board and a terminal session, sends keys and waits for the screen to show
 * their effect, then hands the settled session to ScreenSvg. ScreenSvg reads the cells and merges
 * neighbours of one colour into runs. The same screen gives the same bytes, which the comparison
 * with the committed picture relies on.
 */
#include "screen_picture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "hc11sim_runner.h"

namespace morva::testing {
namespace {

// SVG units, not pixels of a font: 80 x 25 cells give an image of 800 x 500.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kFontSize = 16;
constexpr int kBaseline = 15;  // from the top of a cell

// The PC's sixteen text colours.
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Writes one to three bytes, so c must lie below U+10000. The frame corner U+2554 becomes E2 95
// 94.
void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendEscaped(std::string& text, char32_t c) {
  if (c == '&') {
    text += "&amp;";
  } else if (c == '<') {
    text += "&lt;";
  } else if (c == '>') {
    text += "&gt;";
  } else if (c == 0) {
    // XML allows no NUL character, and an unwritten cell must still fill its column.
    text += ' ';
  } else {
    AppendUtf8(text, c);
  }
}

}  // namespace

// SVG paints in document order, so all rectangles come before the first text and cannot cover a
// glyph.
std::string ScreenSvg(const TerminalSession& session) {
  constexpr int kColumns = 80;
  constexpr int kRows = 25;
  std::string svg;
  char line[512];
  std::snprintf(line, sizeof line,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\">\n",
                kColumns * kCellWidth, kRows * kCellHeight, kColumns * kCellWidth,
                kRows * kCellHeight);
  svg += line;
  svg += "<title>MORVA: the debugger layout on COUNTER.ASS after three steps</title>\n";
  // Without xml:space a viewer may collapse runs of blanks, and the characters after them would
  // leave their columns.
  std::snprintf(line, sizeof line,
                "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"%d\" "
                "xml:space=\"preserve\">\n",
                kFontSize);
  svg += line;
  // Backgrounds: one rectangle per run of cells with the same colour in a row.
  for (int row = 1; row <= kRows; ++row) {
    int column = 1;
    while (column <= kColumns) {
      // Bits 4 to 6 hold the background: attribute 0x1F gives 1, blue. Bit 7 is masked off, so the
      // index stays within 0 to 7.
      const int background = (session.AttributeAt(column, row) >> 4) & 7;
      int end = column;
      while (end < kColumns && ((session.AttributeAt(end + 1, row) >> 4) & 7) == background) ++end;
      std::snprintf(line, sizeof line,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
                    (column - 1) * kCellWidth, (row - 1) * kCellHeight,
                    (end - column + 1) * kCellWidth, kCellHeight, kPalette[background]);
      svg += line;
      column = end + 1;
    }
  }
  // Characters: one text per run with the same foreground, stretched to its cells so
  // that any monospace font keeps the grid.
  for (int row = 1; row <= kRows; ++row) {
    int column = 1;
    while (column <= kColumns) {
      // The low four bits choose among all sixteen colours: 0x1E gives 14, yellow.
      const int foreground = session.AttributeAt(column, row) & 0x0F;
      int end = column;
      while (end < kColumns && (session.AttributeAt(end + 1, row) & 0x0F) == foreground) ++end;
      std::string text;
      // A run of blanks needs no text element, since its rectangle is already drawn.
      bool blank = true;
      for (int at = column; at <= end; ++at) {
        const char32_t c = session.CharacterAt(at, row);
        if (c != ' ' && c != 0) blank = false;
        AppendEscaped(text, c);
      }
      if (!blank) {
        // Cells count from 1 and SVG from 0: a run over columns 1 to 4 of row 1 gets x 0, y 15 and
        // textLength 40.
        std::snprintf(line, sizeof line,
                      "<text x=\"%d\" y=\"%d\" fill=\"%s\" textLength=\"%d\" "
                      "lengthAdjust=\"spacingAndGlyphs\">",
                      (column - 1) * kCellWidth, (row - 1) * kCellHeight + kBaseline,
                      kPalette[foreground], (end - column + 1) * kCellWidth);
        svg += line;
        // Appended directly instead of through the 512-byte buffer, where snprintf would cut a
        // long run short; 80 ampersands alone take 400 bytes.
        svg += text;
        svg += "</text>\n";
      }
      column = end + 1;
    }
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

std::string CaptureCounterScreen(const std::string& source_directory, std::string& error) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds the
  // directory's name.
  char pattern[] = "/tmp/morva-picture-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error = "no temporary directory";
    return "";
  }
  const fs::path directory = pattern;
  // Declared before the board and the session, therefore destroyed after both: the directory
  // outlives its users on each return path. The error_code overload keeps the destructor from
  // throwing.
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } cleanup{directory};
  fs::copy_file(fs::path(source_directory) / "examples" / "COUNTER.ASS", directory / "COUNTER.ASS");

  Hc11SimOptions board_options;
  board_options.reset_on_break = true;
  board_options.eeprom_path = (directory / "eeprom.bin").string();
  Hc11SimRunner board(board_options);
  if (!board.Started()) {
    error = "hc11sim: " + board.LastError();
    return "";
  }
  SessionOptions options;
  options.argv = {BuildPath("src/morva"), "COUNTER.ASS"};
  options.directory = directory.string();
  options.environment = {
      {"MORVA_COM2", board.LinkPath()}, {"MORVA_COM1", "/nonexistent"}, {"MORVA_LANG", "en"}};
  TerminalSession session(options);
  const auto fail = [&](const std::string& what) {
    error = what + "\n" + session.ScreenText();
    return std::string();
  };
  const auto shows = [&](const std::string& text) {
    return session.ScreenText().find(text) != std::string::npos;
  };
  // The condition is polled repeatedly; the flag keeps a prompt that is still on the screen from
  // getting a second key.
  bool pressed = false;
  if (!session.WaitFor(
          [&] {
            if (!pressed && shows("Any KEY to EXIT")) {
              session.Send(" ");
              pressed = true;
            }
            return shows("TAVIN -> COM2");
          },
          120000)) {
    return fail("the talker did not answer");
  }
  // The program in the EEPROM first, so that nothing is still on its way.
  if (!session.WaitFor(
          [&] {
            return board.ReadMemory(0xB700, 3) == std::vector<uint8_t>{0x7F, 0x00, 0x00};
          },
          60000)) {
    return fail("the program did not reach the EEPROM");
  }
  // The number is padded to three places, so "LINE:  1" does not match "LINE: 10".
  const auto status_shows_line = [&](int line_number) {
    char text[16];
    std::snprintf(text, sizeof text, "LINE:%3d", line_number);
    return session.WaitFor([&] { return shows(text); }, 15000);
  };
  session.Send("\x1b[5;5~");  // Ctrl-PgUp: line 1
  for (int line_number = 1; line_number < 10; ++line_number) session.Send("\x1b[B");
  if (!status_shows_line(10)) return fail("the cursor did not reach line 10");
  // Each step must show in the status before the next key goes out.
  for (int line_number : {11, 12, 13}) {
    session.Send("\x1b[18~");  // F7
    if (!status_shows_line(line_number)) return fail("a step did not arrive");
  }
  session.Send("\x1b[21~");  // F10: the RAM panel
  if (!session.WaitFor([&] { return !shows("REGISTER $1000-$103F"); }, 15000)) {
    return fail("the RAM panel did not come up");
  }
  // A screen that stays the same for a second is the picture.
  std::string picture;
  // The picture is drawn after the pause and compared without another pump, so a successful round
  // returns the very screen it checked. A changed screen starts a new round, which overwrites the
  // picture.
  if (!session.WaitFor(
          [&] {
            const std::string now = session.ScreenText();
            session.Pump(1000);
            picture = ScreenSvg(session);
            return session.ScreenText() == now;
          },
          30000)) {
    return fail("the screen did not settle");
  }
  session.Send("\x1bx");  // Alt-X
  session.WaitExit(kScreenDeadlineMs);
  return picture;
}

}  // namespace morva::testing
