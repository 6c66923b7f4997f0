// The program's only way out, for the user's normal exit as for a fatal error: it
// gives the serial port and the terminal back as they were found, leaves one message
// on a cleared grey-on-black screen and ends: with status 0 for the user's exit, 1 for
// every other.
#pragma once

#include <functional>
#include <string>

#include "frame/frame.h"
#include "frame/messages.h"

namespace morva {

// The messages with which the program ends, as the German column of the message table
// has them.
inline constexpr const char* kOutOfMemoryMessage = GermanText(Message::kOutOfMemory);
inline constexpr const char* kEditorExitMessage = GermanText(Message::kEditorExit);
inline constexpr const char* kRecentFilesOutOfMemoryMessage =
    GermanText(Message::kRecentFilesOutOfMemory);
inline constexpr const char* kSystemIntegrityMessage = GermanText(Message::kSystemIntegrity);
inline constexpr const char* kNoMemory101Message = GermanText(Message::kNoMemory101);
inline constexpr const char* kNoMemory102Message = GermanText(Message::kNoMemory102);
inline constexpr const char* kNoMemory103Message = GermanText(Message::kNoMemory103);
inline constexpr const char* kNoMemory104Message = GermanText(Message::kNoMemory104);

// Releases the serial port (through frame.release_serial_port, when one is registered),
// clears the screen to light grey on black with the message at the top-left and the
// normal cursor, then has the console restore the terminal, show the message and end
// the process with status 1. Never returns.
[[noreturn]] void FatalExit(Frame& frame, const std::string& message);
// The same with a message of the table, in the frame's language.
[[noreturn]] void FatalExit(Frame& frame, Message message);

// The fatal exit as a callable, for those that take one (the assembler's outside world).
inline std::function<void(Message)> FatalExitOf(Frame& frame) {
  return [&frame](Message message) { FatalExit(frame, message); };
}

// The user's own exit: the same way out with the exit line ("editor ausstieg" or its
// English text), ending with status 0.
[[noreturn]] void NormalExit(Frame& frame);

}  // namespace morva
