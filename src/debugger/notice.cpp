/*
 * Lays a notice over a block of screen cells and puts those cells back from the copy in the
 * state's notice area; the shown flag says whether that copy is waiting to be restored.
 */
#include "debugger/notice.h"

#include <string>

#include "frame/screen.h"

namespace morva {

void ShowNotice(Frame& frame, DebuggerState& state, std::string_view text,
                NoticeLifetime lifetime) {
  // Passing false removes even a notice that lasts until the stop; otherwise its cells would be
  // saved as the background.
  ClearNotice(frame, state, false);
  VideoMemory& video = frame.video();
  NoticeArea& notice = state.notice;
  for (int row = 0; row < kNoticeRows; ++row) {
    for (int column = 0; column < kNoticeWidth; ++column) {
      notice.saved[static_cast<size_t>(row * kNoticeWidth + column)] =
          video.At(kNoticeColumn + column, kNoticeRow + row);
    }
  }
  notice.shown = true;
  notice.lasts_until_stop = lifetime == NoticeLifetime::kUntilStop;
  for (int row = 0; row < kNoticeRows; ++row) {
    const size_t from = static_cast<size_t>(row * kNoticeWidth);
    // substr throws when it starts past the end, so a row beyond the text gets an empty view and
    // becomes blanks.
    std::string part(from < text.size() ? text.substr(from, kNoticeWidth) : std::string_view());
    part.resize(kNoticeWidth, ' ');
    PutText(video, kNoticeColumn, kNoticeRow + row, kNoticeAttribute, part);
  }
}

void ClearNotice(Frame& frame, DebuggerState& state, bool key) {
  NoticeArea& notice = state.notice;
  if (!notice.shown || (key && notice.lasts_until_stop)) return;
  VideoMemory& video = frame.video();
  for (int row = 0; row < kNoticeRows; ++row) {
    for (int column = 0; column < kNoticeWidth; ++column) {
      video.At(kNoticeColumn + column, kNoticeRow + row) =
          notice.saved[static_cast<size_t>(row * kNoticeWidth + column)];
    }
  }
  notice.shown = false;
}

}  // namespace morva
