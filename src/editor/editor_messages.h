// The texts the editor and the load and save code show the user about the text and
// its file: rows of the message table, named here as its German column has them.
#pragma once

#include "frame/messages.h"

namespace morva {

// A notice: an insertion (typing, Enter, a paste) that the text cannot take.
inline constexpr const char* kTextFullNotice = MessageText(Message::kTextFull, Language::kGerman);
// Notices: why a file was not opened; the file's name follows after ": ".
inline constexpr const char* kNotOpenedDirectory =
    MessageText(Message::kNotOpenedDirectory, Language::kGerman);
inline constexpr const char* kNotOpenedNotRegular =
    MessageText(Message::kNotOpenedNotRegular, Language::kGerman);
inline constexpr const char* kNotOpenedTooLong =
    MessageText(Message::kNotOpenedTooLong, Language::kGerman);
inline constexpr const char* kNotOpenedUnreadable =
    MessageText(Message::kNotOpenedUnreadable, Language::kGerman);
// Questions in the verify box before a save (Y/J writes, N or Esc does not).
inline constexpr const char* kReplaceExistingQuestion =
    MessageText(Message::kReplaceExistingQuestion, Language::kGerman);
inline constexpr const char* kChangedOnDiskQuestion =
    MessageText(Message::kChangedOnDiskQuestion, Language::kGerman);

}  // namespace morva
