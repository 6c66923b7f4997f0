// The program's only way out, for the user's normal exit as for a fatal error: it
// gives the serial port and the terminal back as they were found, leaves one message
// on a cleared grey-on-black screen and ends with status 1.
#pragma once

#include <string>

#include "frame/frame.h"

namespace morva {

// The messages with which the program ends.
inline constexpr char kOutOfMemoryMessage[] = "out of memory";
inline constexpr char kEditorExitMessage[] = "editor ausstieg";
inline constexpr char kRecentFilesOutOfMemoryMessage[] = "RECENTFILES:OUT OF MEMORY";
inline constexpr char kSystemIntegrityMessage[] = "Systemintegrität verletzt!!";
inline constexpr char kNoMemory101Message[] = "err:101 no such memory";
inline constexpr char kNoMemory102Message[] = "err:102 no such memory";
inline constexpr char kNoMemory103Message[] = "err:103 no such memory";
inline constexpr char kNoMemory104Message[] = "err:104 no such memory !!";

// Releases the serial port (through frame.release_serial_port, when one is registered),
// clears the screen to light grey on black with the message at the top-left and the
// normal cursor, then has the console restore the terminal, show the message and end
// the process with status 1. Never returns.
[[noreturn]] void FatalExit(Frame& frame, const std::string& message);

}  // namespace morva
