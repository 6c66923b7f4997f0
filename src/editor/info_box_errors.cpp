// The assembler's error lines in the INFO box: "Z:line text" for each of the first
// four errors, one row each from the box's first inner row, the text cut to the 22
// characters the box shows and the line cut at column 80.
#include <algorithm>
#include <cstdio>

#include "editor/editor.h"
#include "frame/notices.h"
#include "frame/palette.h"
#include "frame/screen.h"

namespace morva {
namespace {

constexpr int kErrorColumn = 58;

}  // namespace

void ShowAssemblerErrors(Frame& frame, std::span<const AssemblerError> errors) {
  VideoMemory& video = frame.video();
  const size_t shown = std::min(errors.size(), static_cast<size_t>(kErrorLinesShown));
  for (size_t i = 0; i < shown; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "Z:%u %.*s", static_cast<unsigned>(errors[i].line),
                  static_cast<int>(kErrorTextShown),
                  ErrorText(errors[i].number, frame.language).c_str());
    const int row = kInfoFirstRow + static_cast<int>(i);
    for (int c = 0; line[c] != '\0' && kErrorColumn + c <= kScreenColumns; ++c)
      video.At(kErrorColumn + c, row) = MakeCell(static_cast<uint8_t>(line[c]), kBlackOnMagenta);
  }
  if (!errors.empty()) frame.text_attribute = kWhiteOnBlue;
}

}  // namespace morva
