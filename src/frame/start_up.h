// The program's entry up to the editor loop: the serial port and the first file from
// the command line and the current directory, the buffers obtained once for the whole
// run, and the browser on a blue screen when no file was found to open at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame.h"

namespace morva {

struct StartUpOptions {
  std::vector<std::string> arguments;  // the command-line arguments after the program name
  std::string directory{"."};          // where "*.ct" and "*.ass" files are looked for
  std::string program_path;            // the program's own directory, with a trailing '/'
};

// Options from main's argument vector: the arguments after the program name, the
// current directory, and the running program's directory as the program path.
StartUpOptions OptionsFromCommandLine(int argc, const char* const* argv);

// Opens the file browser: called with the Shift-F3 KeyCode; a file chosen there
// becomes the frame's current file name. Its result code is not used here.
using FileKeyCallback = std::function<void(uint16_t key_code)>;

// Runs the program entry: sets COM2 and the "*.ass" pattern, obtains the MainBuffer,
// SideBuffer and WorkArea (ending through the fatal exit with "out of memory" when one
// cannot be had), resets the work area and clears the side buffer, reads the argument
// (COM1/COM2 in any case, otherwise a browser pattern "*." and its first three
// characters upper-cased) and looks for a "*.ct" or "*.ass" file. A "*.ct" file is
// opened at once in the plain layout; otherwise the screen is cleared to white on blue
// and the browser is opened through `file_key_handler`. On return the editor loop
// starts with the frame's current file name (empty when none was chosen).
void StartUp(Frame& frame, const StartUpOptions& options, const FileKeyCallback& file_key_handler);

// Obtains the three blocks of the run and sets up both text buffers (a zero byte and an
// LF before the text start, the limit at 14980); ends through the fatal exit with
// "out of memory" when a block cannot be obtained.
void ObtainBuffers(Frame& frame);
// Writes zero bytes from the buffer's text start up to its limit.
void ClearSourceBuffer(SourceBuffer& buffer);
void ClearMainBuffer(Frame& frame);
void ClearSideBuffer(Frame& frame);
// Clears the main buffer and all 50000 bytes of the work area and empties the
// clipboard (and with it the pick list, which lives in the cleared bytes).
void ResetWorkArea(Frame& frame);

}  // namespace morva
