#include "frame/start_up.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "frame/fatal_exit.h"
#include "frame/key_codes.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "platform/directory_search.h"
#include "platform/file_io.h"

namespace morva {

namespace {

// The argument in upper case, as the port names and extensions are compared and used.
std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Runs `obtain`, which allocates a block; returns false when the heap had no room.
template <typename Allocation>
bool Obtained(Allocation obtain) {
  try {
    obtain();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The first file in the directory that matches the pattern, or an empty name.
std::string FirstMatch(const std::string& directory, const std::string& pattern) {
  const auto names = ListMatchingFiles(directory, pattern);
  if (names.empty()) return {};
  return std::string(names.front());
}

}  // namespace

StartUpOptions OptionsFromCommandLine(int argc, const char* const* argv) {
  StartUpOptions options;
  for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);
  options.program_path = ExecutableDirectory();
  return options;
}

void ObtainBuffers(Frame& frame) {
  if (!Obtained([&] { frame.main_buffer.Obtain(); })) FatalExit(frame, Message::kOutOfMemory);
  if (!Obtained([&] { frame.side_buffer.Obtain(); })) FatalExit(frame, Message::kOutOfMemory);
  if (!Obtained([&] { frame.work_area.bytes.assign(kWorkAreaSize, 0); })) {
    FatalExit(frame, Message::kOutOfMemory);
  }
  if (frame.work_area.ListingArea() == nullptr) FatalExit(frame, Message::kOutOfMemory);
}

void ClearSourceBuffer(SourceBuffer& buffer) {
  // A limit or start outside the block (a buffer not obtained yet) clears only what exists.
  const size_t end = std::min(buffer.limit, buffer.block.size());
  if (buffer.text_start < end) {
    std::fill(buffer.block.begin() + static_cast<std::ptrdiff_t>(buffer.text_start),
              buffer.block.begin() + static_cast<std::ptrdiff_t>(end), uint8_t{0});
  }
}

void ClearMainBuffer(Frame& frame) {
  ClearSourceBuffer(frame.main_buffer);
}

void ClearSideBuffer(Frame& frame) {
  ClearSourceBuffer(frame.side_buffer);
}

void ResetWorkArea(Frame& frame) {
  ClearMainBuffer(frame);
  // A byte value (not an int 0) lets the library clear with memset, also unoptimised.
  std::fill(frame.work_area.bytes.begin(), frame.work_area.bytes.end(), uint8_t{0});
  if (uint8_t* listing = frame.work_area.ListingArea())
    std::fill_n(listing, kListingAreaSize, uint8_t{0});
  frame.work_area.clipboard_end = kClipboardAreaOffset;
}

void StartUp(Frame& frame, const StartUpOptions& options, const FileKeyCallback& file_key_handler) {
  frame.com_port = 1;
  frame.program_path = options.program_path;
  ObtainBuffers(frame);
  ResetWorkArea(frame);
  ClearSideBuffer(frame);
  frame.browser_pattern = "*.ass";

  bool detect_files = true;
  if (!options.arguments.empty()) {
    const std::string argument = UpperCase(options.arguments.front());
    if (argument == "COM1") {
      frame.com_port = 0;
    } else if (argument == "COM2") {
      frame.com_port = 1;
    } else if (const std::string& path = options.arguments.front();
               !path.empty() &&
               PathExists(path.front() == '/' ? path : options.directory + "/" + path)) {
      // A Linux user names the file to edit on the command line, relative or absolute:
      // it is opened at once, or, when it cannot be, the file set-up says why. It is
      // named as the browser and the pick list name it ("./prog.ass" is prog.ass).
      std::string name = path;
      while (name.size() > 2 && name.compare(0, 2, "./") == 0) name.erase(0, 2);
      frame.current_file_name = name;
      return;
    } else {
      frame.browser_pattern = "*." + argument.substr(0, 3);
      detect_files = false;
    }
  }

  if (detect_files) {
    if (std::string name = FirstMatch(options.directory, "*.ct"); !name.empty()) {
      frame.current_file_name = name;
      frame.EnterEditorLayout();
      return;
    }
    if (std::string name = FirstMatch(options.directory, "*.ass"); !name.empty()) {
      frame.current_file_name = name;
      frame.browser_pattern = "*.ASS";
    } else {
      frame.browser_pattern = "*.C";
    }
  }

  frame.text_attribute = kWhiteOnBlue;
  ClearScreen(frame.video(), kWhiteOnBlue);
  if (file_key_handler) file_key_handler(key::kShiftF3);
}

}  // namespace morva
