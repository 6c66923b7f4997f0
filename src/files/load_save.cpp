// Whole files between disk and the text buffers, byte for byte: no line ends are
// translated, Ctrl-Z stays, and the LF the loader appends is part of the text. Saving
// goes through the platform's whole-file write, which never leaves half a file in the
// old one's place; a failure is reported on screen.
#include "files/load_save.h"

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
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/cp437.h"
#include "platform/file_io.h"

namespace morva {
namespace {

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

DiskStamp StampOf(const FileStatus& info) {
  DiskStamp stamp;
  stamp.known = true;
  stamp.device = info.device;
  stamp.inode = info.inode;
  stamp.size = info.size;
  stamp.modified_ns = info.modified_ns;
  return stamp;
}

// The line end a document uses: that of its first line; CR LF when it has none.
LineEnding LineEndingOf(const uint8_t* bytes, size_t length) {
  const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(bytes, '\n', length));
  if (lf == nullptr || (lf > bytes && lf[-1] == '\r')) return LineEnding::kCrLf;
  return LineEnding::kLf;
}

// True when the file on disk is no longer the one loaded or saved last (another
// program wrote it); a file that went away counts as unchanged, the save creates it.
bool ChangedOnDisk(const EditorState& state, const std::string& name) {
  if (!state.disk_stamp.known || name != state.document_name) return false;
  const std::optional<FileStatus> info = StatusOf(name);
  if (!info) return false;
  DiskStamp now = StampOf(*info);
  const DiskStamp& then = state.disk_stamp;
  return now.device != then.device || now.inode != then.inode || now.size != then.size ||
         now.modified_ns != then.modified_ns;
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

// The name's characters, each as its UTF-8 bytes (a malformed byte stands alone).
std::vector<std::string> SplitCharacters(const std::string& text) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xC0) {
      while (i + length < text.size() && length < 4 &&
             (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
    }
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// The UTF-8 bytes of a code page 437 character typed into a name.
std::string Cp437ToUtf8(uint8_t character) {
  char32_t c = character < 0x80 ? character : kCp437ToUnicode[character];
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

// A question in the verify box: true for Y, y, J or j, false for N, n or Esc.
bool AskYesNo(Frame& frame, std::string_view question) {
  const ScreenImage& box = VerifyBoxImage();
  DrawImage(frame.video(), box, kBoxLeft, kBoxTop);
  int inside = ImageColumns(box) - 2;
  std::string line(static_cast<size_t>(inside), ' ');
  size_t offset = question.size() < line.size() ? (line.size() - question.size()) / 2 : 0;
  line.replace(offset, std::min(question.size(), line.size()), question.substr(0, line.size()));
  PutText(frame.video(), kBoxLeft + 1, kBoxTop + 2, ImageAttribute(box, 2, 3), line);
  for (;;) {
    uint16_t code = WaitForKey(frame).code;
    if (code == 'Y' || code == 'y' || code == 'J' || code == 'j') return true;
    if (code == 'N' || code == 'n' || code == key::kEsc) return false;
  }
}

// Shows the current file name in the plain layout's title at once.
void ShowTitle(Frame& frame) {
  PutFileNameInTitle(frame, frame.current_file_name);
  if (frame.InAssemblerLayout()) return;
  for (int i = 0; i < kTitleNameWidth; ++i) {
    int column = kTitleNameColumn + i;
    frame.video().At(column, 1) = MakeCell(ImageCharacter(frame.editor_menu_line, column, 1),
                                           ImageAttribute(frame.editor_menu_line, column, 1));
  }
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
  buffer.ObtainIfMissing();
  std::fill(buffer.block.begin() + static_cast<ptrdiff_t>(buffer.text_start), buffer.block.end(),
            0);
  state.text_start = buffer.text_start;
  state.text_end = buffer.text_start;
  state.cursor = state.block_start = state.block_end = buffer.text_start;

  // Until the file is in, the document is a new empty one under this name.
  state.line_ending = LineEnding::kCrLf;
  state.added_line_end = false;
  state.disk_stamp = {};
  state.saved_text.clear();
  ResetUndo(state);

  std::optional<InputFile> file = InputFile::Open(name);
  if (!file) return LoadResult::kFailed;
  const std::optional<FileStatus> info = file->Status();
  if (!info || info->kind != FileStatus::Kind::kRegular ||
      static_cast<size_t>(info->size) > kLoadLengthMax) {
    return LoadResult::kFailed;
  }
  size_t length = static_cast<size_t>(info->size);
  // An added last LF and the end byte go into the reserve beyond the limit.
  size_t room = buffer.block.size() - kBlockReserve - buffer.text_start;
  if (length > room) {
    std::vector<uint8_t> larger;
    try {
      larger.assign(length + kLoadSpare, 0);
    } catch (const std::bad_alloc&) {
      file.reset();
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
  size_t got = file->Read(buffer.data() + buffer.text_start, length);
  file.reset();
  if (got < length) {
    // The file could not be read whole: nothing of it is taken.
    std::fill(buffer.block.begin() + static_cast<ptrdiff_t>(buffer.text_start), buffer.block.end(),
              0);
    return LoadResult::kFailed;
  }
  state.text_end = buffer.text_start + got;
  state.disk_stamp = StampOf(*info);
  state.line_ending = LineEndingOf(buffer.data() + buffer.text_start, got);
  // The text as the file holds it; a last line without a line end gets an LF that is
  // never written, so that it ends like the others.
  MarkTextSaved(frame, state);
  KeepLastLineEnded(frame, state);
  return result;
}

std::string LoadRefusal(const std::string& name) {
  bool absent = false;
  const std::optional<FileStatus> info = StatusOf(name, &absent);
  if (!info) {
    // A name without a file opens a new document under it; saving creates the file.
    return absent ? "" : kNotOpenedUnreadable;
  }
  if (info->kind == FileStatus::Kind::kDirectory) return kNotOpenedDirectory;
  if (info->kind != FileStatus::Kind::kRegular) return kNotOpenedNotRegular;
  if (static_cast<size_t>(info->size) > kLoadLengthMax) return kNotOpenedTooLong;
  std::string error;
  if (!ReadWholeFile(name, kLoadLengthMax, &error)) return kNotOpenedUnreadable;
  return "";
}

int AskFileName(Frame& frame, int column, int row, int cells, std::string& destination) {
  VideoMemory& video = frame.video();
  // The name as characters, each kept as the bytes it has on disk, so that a name with
  // characters the screen cannot show comes back unchanged.
  std::vector<std::string> name = SplitCharacters(destination);
  size_t cursor = name.size();
  size_t first = 0;  // the first character shown in the field
  for (;;) {
    if (cursor < first) first = cursor;
    if (cursor >= first + static_cast<size_t>(cells))
      first = cursor - static_cast<size_t>(cells) + 1;
    for (int i = 0; i < cells; ++i) {
      size_t k = first + static_cast<size_t>(i);
      uint8_t glyph = k < name.size() ? Utf8ToCp437(name[k]).front() : ' ';
      video.At(column + i, row) = MakeCell(glyph, frame.text_attribute);
    }
    SetCursor(video, column + static_cast<int>(cursor - first), row);
    KeyEvent event = WaitForKey(frame);
    uint16_t code = event.code;
    if (code == key::kEsc) return -1;
    if (code == key::kEnter) {
      std::string joined;
      for (const std::string& character : name) joined += character;
      destination = joined;
      return static_cast<int>(joined.size());
    }
    size_t length = 0;
    for (const std::string& character : name) length += character.size();
    switch (code) {
      case key::kLeft:
        if (cursor > 0) --cursor;
        break;
      case key::kRight:
        if (cursor < name.size()) ++cursor;
        break;
      case key::kHome:
        cursor = 0;
        break;
      case key::kEnd:
        cursor = name.size();
        break;
      case key::kBackspace:
        if (cursor > 0) name.erase(name.begin() + static_cast<ptrdiff_t>(--cursor));
        break;
      case key::kDel:
        if (cursor < name.size()) name.erase(name.begin() + static_cast<ptrdiff_t>(cursor));
        break;
      default:
        if (code >= 32 && code <= 255 && code != 127 && length < kFileNameLengthMax) {
          name.insert(name.begin() + static_cast<ptrdiff_t>(cursor++),
                      Cp437ToUtf8(static_cast<uint8_t>(code)));
        }
        break;
    }
  }
}

SaveResult SaveFile(Frame& frame, EditorState& state, SaveMode mode) {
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
  std::string target = frame.current_file_name;
  if (mode == SaveMode::kVerify) {
    for (;;) {
      uint16_t code = WaitForKey(frame).code;
      if (code == 'Y' || code == 'y' || code == 'J' || code == 'j') break;
      if (code == 'N' || code == 'n') return finish(SaveResult::kSaved);
      if (code == key::kEsc) return finish(SaveResult::kCancelled);
    }
  } else if (mode == SaveMode::kAskName) {
    frame.text_attribute = kWhiteOnCyan;
    SetCursorShape(video, CursorShape::kNormal);
    std::string name = frame.current_file_name;
    int length = AskFileName(frame, kAskNameColumn, kAskNameRow, kFileNameFieldLength, name);
    SetCursorShape(video, CursorShape::kNone);
    frame.text_attribute = kWhiteOnBlue;
    if (length < 0) return finish(SaveResult::kCancelled);
    // An empty field names no file: nothing is written and the old name stays.
    if (length == 0) {
      ReportSaveFailure(frame);
      return finish(SaveResult::kNotSaved);
    }
    if (name != frame.current_file_name && PathExists(name) &&
        !AskYesNo(frame, MessageText(Message::kReplaceExistingQuestion, frame.language))) {
      return finish(SaveResult::kCancelled);
    }
    target = name;
  }
  if (ChangedOnDisk(state, target) &&
      !AskYesNo(frame, MessageText(Message::kChangedOnDiskQuestion, frame.language))) {
    return finish(SaveResult::kCancelled);
  }

  std::string error;
  bool written = !target.empty() && WriteWholeFile(target, FileText(frame, state), &error);
  if (!written) {
    ReportSaveFailure(frame);
    return finish(SaveResult::kNotSaved);
  }
  uint32_t written_at = frame.clock.Ticks();
  const bool renamed = target != frame.current_file_name;
  frame.current_file_name = target;
  state.document_name = target;
  const std::optional<FileStatus> on_disk = StatusOf(target);
  state.disk_stamp = on_disk ? StampOf(*on_disk) : DiskStamp{};
  MarkTextSaved(frame, state);
  if (renamed) ShowTitle(frame);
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
