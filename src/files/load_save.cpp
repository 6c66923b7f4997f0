// Whole files between disk and the text buffers, byte for byte: no line ends are
// translated, Ctrl-Z stays, and the LF the loader appends is part of the text. Saving
// goes through the platform's whole-file write, which never leaves half a file in the
// old one's place; a failure is reported on screen.
#include "files/load_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "frame/fatal_exit.h"
#include "frame/key_codes.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/file_io.h"

namespace morva {
namespace {

constexpr uint8_t kBoxAttribute = 0x3F;
constexpr int kBoxLeft = 10;
constexpr int kBoxTop = 5;
constexpr int kAskNameColumn = 23;
constexpr int kAskNameRow = 7;
constexpr uint32_t kSavedBoxTicks = 8;
// Room kept free after the limit of a buffer, as in the buffers obtained at start.
constexpr size_t kBlockReserve = kSourceBufferSize - kSourceBufferLimit;

bool ContainsIgnoringCase(const std::string& text, std::string_view part) {
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == b;
  });
  return it != text.end();
}

// Names holding ".ASS" or ".CT" (any case, as Linux keeps it) go to the MainBuffer.
bool BelongsToMainBuffer(const std::string& name) {
  return ContainsIgnoringCase(name, ".ASS") || ContainsIgnoringCase(name, ".CT");
}

// Reads up to `length` bytes; returns how many arrived (0 on error or an empty file).
size_t ReadWhole(int fd, uint8_t* destination, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t got = read(fd, destination + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Waits, without spinning, for the next key and reads it.
KeyEvent WaitForKey(Frame& frame) {
  while (!frame.console.KeyWaiting()) {
    frame.console.WaitUntil(frame.clock.NowMilliseconds() + 1000);
  }
  return frame.console.ReadKey();
}

// Shows that the file was not written: the saved box with "SAVE ERROR" where it
// would say "FILE SAVED", until a key is pressed.
void ReportSaveFailure(Frame& frame) {
  const ScreenImage& box = SavedBoxImage();
  DrawImage(frame.video(), box, kBoxLeft, kBoxTop);
  int columns = ImageColumns(box);
  const std::string_view kSaved = "FILE SAVED";
  for (int column = 1; column + static_cast<int>(kSaved.size()) - 1 <= columns; ++column) {
    bool match = true;
    for (size_t k = 0; k < kSaved.size() && match; ++k) {
      match = ImageCharacter(box, column + static_cast<int>(k), 3) == kSaved[k];
    }
    if (match) {
      PutText(frame.video(), kBoxLeft + column - 1, kBoxTop + 2, ImageAttribute(box, column, 3),
              "SAVE ERROR");
      break;
    }
  }
  WaitForKey(frame);
}

}  // namespace

LoadResult LoadFile(Frame& frame, EditorState& state, const std::string& name) {
  WorkArea& work = frame.work_area;
  int current = PickListCurrent(work);
  if (current != 0)
    StorePickPosition(work, current,
                      {state.line, static_cast<uint16_t>(state.screen_row), state.column});

  LoadResult result = LoadResult::kNewEntry;
  int entry = FindPickEntry(work, name);
  if (entry != 0) {
    result = LoadResult::kKnownEntry;
    PickPosition position = PickPositionOf(work, entry);
    state.line = position.line;
    state.screen_row = position.screen_row;
    state.column = position.column;
  } else {
    // A full list takes no more names; the file still loads, unlisted.
    entry = AddPickEntry(work, name);
    state.line = 1;
    state.screen_row = 1;
    state.column = 1;
  }
  SetPickListCurrent(work, entry);

  if (BelongsToMainBuffer(name)) {
    state.current_buffer = BufferId::kMain;
  } else {
    // The main text's end is kept so that the assembler can still be given its length.
    if (state.current_buffer == BufferId::kMain) frame.main_buffer.limit = state.text_end;
    state.current_buffer = BufferId::kSide;
  }
  SourceBuffer& buffer = CurrentBuffer(frame, state);
  if (buffer.block.size() < kSourceBufferSize) {
    // A buffer never obtained (a frame built without start-up) gets the start layout.
    buffer.block.assign(kSourceBufferSize, 0);
    buffer.block[1] = '\n';
    buffer.text_start = kSourceTextStart;
    buffer.limit = kSourceBufferLimit;
  }
  std::fill(buffer.block.begin() + static_cast<ptrdiff_t>(buffer.text_start), buffer.block.end(),
            0);
  state.text_start = buffer.text_start;
  state.text_end = buffer.text_start;
  state.cursor = state.block_start = state.block_end = buffer.text_start;

  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LoadResult::kFailed;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<size_t>(info.st_size) > kLoadLengthMax) {
    close(fd);
    return LoadResult::kFailed;
  }
  size_t length = static_cast<size_t>(info.st_size);
  size_t room = buffer.block.size() - kBlockReserve - buffer.text_start;
  if (length > room) {
    std::vector<uint8_t> larger;
    try {
      larger.assign(length + kLoadSpare, 0);
    } catch (const std::bad_alloc&) {
      close(fd);
      FatalExit(frame, Message::kRecentFilesOutOfMemory);
    }
    larger[1] = '\n';
    buffer.block.swap(larger);
    buffer.text_start = kSourceTextStart;
    buffer.limit = buffer.text_start + length;
    if (state.emergency_copy != nullptr) state.emergency_copy->armed = 0;
  }
  state.text_start = state.text_end = buffer.text_start;
  state.cursor = state.block_start = state.block_end = buffer.text_start;
  size_t got = ReadWhole(fd, buffer.data() + buffer.text_start, length);
  close(fd);
  if (got == 0) return LoadResult::kFailed;
  state.text_end = buffer.text_start + got;
  buffer.data()[state.text_end] = '\n';
  ++state.text_end;
  return result;
}

int AskFileName(Frame& frame, int column, int row, int max_length, std::string& destination) {
  int cell = 0;
  VideoMemory& video = frame.video();
  for (;;) {
    SetCursor(video, column + cell, row);
    KeyEvent event = WaitForKey(frame);
    uint16_t code = event.code;
    if (code == key::kEsc) return -1;
    if (code == key::kEnter) {
      std::string name;
      for (int k = 0; k < max_length; ++k) {
        uint8_t character = CellCharacter(video.At(column + k, row));
        if (character <= ' ') break;
        name.push_back(static_cast<char>(character));
      }
      destination = name;
      return static_cast<int>(name.size());
    }
    if (code == key::kLeft) {
      if (cell > 0) --cell;
    } else if (code == key::kRight) {
      if (cell < max_length - 1) ++cell;
    } else if (code >= 32 && code <= 126) {
      uint16_t& target = video.At(column + cell, row);
      target = MakeCell(static_cast<uint8_t>(code), frame.text_attribute);
      if (cell < max_length - 1) ++cell;
    }
  }
}

SaveResult SaveFile(Frame& frame, EditorState& state, SaveMode mode) {
  if (state.text_end <= state.text_start) return SaveResult::kNotSaved;
  const ScreenImage& box = mode == SaveMode::kPlain    ? SavedBoxImage()
                           : mode == SaveMode::kVerify ? VerifyBoxImage()
                                                       : SaveAsBoxImage();
  VideoMemory& video = frame.video();
  int right = std::min(kScreenColumns, kBoxLeft + ImageColumns(box) - 1);
  int bottom = std::min(kScreenRows, kBoxTop + ImageRows(box) - 1);
  std::vector<uint8_t> saved(static_cast<size_t>(kScreenColumns) * kScreenRows * 2);
  SaveRectangle(video, kBoxLeft, kBoxTop, right, bottom, saved.data());
  auto finish = [&](SaveResult result) {
    RestoreRectangle(video, kBoxLeft, kBoxTop, right, bottom, saved.data());
    return result;
  };

  // The saved box is shown once the file is written, never before.
  if (mode != SaveMode::kPlain) DrawImage(video, box, kBoxLeft, kBoxTop);
  std::optional<std::string> previous_name;  // the name a failed Save with Name keeps
  if (mode == SaveMode::kVerify) {
    for (;;) {
      uint16_t code = WaitForKey(frame).code;
      if (code == 'Y' || code == 'y' || code == 'J' || code == 'j') break;
      if (code == 'N' || code == 'n') return finish(SaveResult::kSaved);
      if (code == key::kEsc) return finish(SaveResult::kCancelled);
    }
  } else if (mode == SaveMode::kAskName) {
    frame.text_attribute = kBoxAttribute;
    SetCursorShape(video, CursorShape::kNormal);
    std::string name;
    int length = AskFileName(frame, kAskNameColumn, kAskNameRow, kFileNameFieldLength, name);
    SetCursorShape(video, CursorShape::kNone);
    frame.text_attribute = 0x1F;
    if (length < 0) return finish(SaveResult::kCancelled);
    // An empty field names no file: nothing is written and the old name stays.
    if (length == 0) {
      ReportSaveFailure(frame);
      return finish(SaveResult::kNotSaved);
    }
    previous_name = frame.current_file_name;
    frame.current_file_name = name;
  }

  const SourceBuffer& buffer = CurrentBuffer(frame, state);
  std::string error;
  bool written = !frame.current_file_name.empty() &&
                 WriteWholeFile(frame.current_file_name,
                                std::span<const uint8_t>(buffer.data() + state.text_start,
                                                         state.text_end - state.text_start),
                                &error);
  if (!written) {
    if (previous_name) frame.current_file_name = *previous_name;
    ReportSaveFailure(frame);
    return finish(SaveResult::kNotSaved);
  }
  uint32_t written_at = frame.clock.Ticks();
  PutFileNameInTitle(frame, frame.current_file_name);
  if (mode == SaveMode::kPlain) {
    DrawImage(video, box, kBoxLeft, kBoxTop);
    frame.console.SleepUntil(Clock::TickStartMilliseconds(written_at + kSavedBoxTicks));
  }
  return finish(SaveResult::kSaved);
}

bool WriteEmergencyCopy(Frame& frame, const EditorState& state, std::string* notice) {
  if (!state.modified) return true;
  auto copy = std::make_unique<EmergencyCopy>();
  PrepareEmergencyCopy(frame, state, *copy);
  int result = copy->armed ? WriteEmergencyCopyFromSignal(*copy) : -1;
  if (notice != nullptr) *notice = EmergencyCopyNotice(*copy, result);
  return result == 0;
}

}  // namespace morva
