// A frame on the fake console working in a fresh temporary directory, for the file
// dialogs: files are made there and the process's current directory is moved into it
// for the test's time.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/editor_state.h"
#include "frame/frame.h"
#include "frame/screen.h"
#include "platform/fake_console.h"

namespace morva::testing {

// Gives a test class a frame, a fake console and an editor state to inherit, and lets the code
// under test use relative file names in a directory of its own. Tests queue keys on the console,
// call the dialog and then read the frame's cells through Row, Attribute and Character. The
// current directory belongs to the whole process, so two such objects must not overlap in time.
class FilesFixture {
 public:
  FilesFixture() {
    frame.main_buffer.block.assign(kSourceBufferSize, 0);
    // The text starts at index 2 in SetText, so this line feed stands directly before the first
    // line.
    frame.main_buffer.block[1] = '\n';
    frame.side_buffer.block.assign(kSourceBufferSize, 0);
    frame.side_buffer.block[1] = '\n';
    console.SetIdleWaitLimit(50);
    old_directory_ = std::filesystem::current_path();
    directory_ = std::filesystem::temp_directory_path() /
                 ("morva_files_" + std::to_string(getpid()) + "_" + std::to_string(++counter_));
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
  }
  ~FilesFixture() {
    // Moves out first, so that the process does not stand in a deleted directory.
    std::filesystem::current_path(old_directory_);
    std::filesystem::remove_all(directory_);
  }

  void MakeFile(const std::string& name, const std::string& contents = "x\r\n") {
    std::ofstream(directory_ / name, std::ios::binary) << contents;
  }
  void MakeFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) MakeFile(name);
  }
  std::string Row(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text.push_back(static_cast<char>(CellCharacter(frame.video().At(column + i, row))));
    }
    return text;
  }
  uint8_t Attribute(int column, int row) { return CellAttribute(frame.video().At(column, row)); }
  uint8_t Character(int column, int row) { return CellCharacter(frame.video().At(column, row)); }
  void FillScreen() {
    for (size_t i = 0; i < frame.video().cells.size(); ++i) {
      frame.video().cells[i] = MakeCell(static_cast<uint8_t>('a' + i % 26), 0x1F);
    }
  }
  // Puts a text into the MainBuffer as the current document.
  void SetText(const std::string& text) {
    // No length check: the text must fit into the block behind its first two bytes. state.modified
    // is left alone, so tests set it themselves.
    std::copy(text.begin(), text.end(), frame.main_buffer.block.begin() + 2);
    state.text_start = state.cursor = kSourceTextStart;
    state.text_end = kSourceTextStart + text.size();
  }

  // The console takes the clock and the frame takes both, so they must be declared in this order.
  FakeClock clock;
  FakeConsole console{clock};
  Frame frame{console, clock};
  EditorState state;
  std::filesystem::path directory_;

 private:
  std::filesystem::path old_directory_;
  static inline int counter_ = 0;
};

}  // namespace morva::testing
