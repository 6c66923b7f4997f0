// The texts the editor and the load and save code show the user about the text and
// its file: rows of the message table, named here as its German column has them.
#pragma once

#include "frame/messages.h"

namespace morva {

// A notice: an insertion (typing, Enter, a paste) that the text cannot take.
inline constexpr const char* kTextFullNotice = GermanText(Message::kTextFull);
// Notices: why a file was not opened; the file's name follows after ": ".
inline constexpr const char* kNotOpenedDirectory = GermanText(Message::kNotOpenedDirectory);
inline constexpr const char* kNotOpenedNotRegular = GermanText(Message::kNotOpenedNotRegular);
inline constexpr const char* kNotOpenedTooLong = GermanText(Message::kNotOpenedTooLong);
inline constexpr const char* kNotOpenedUnreadable = GermanText(Message::kNotOpenedUnreadable);
// Questions in the verify box before a save (Y/J writes, N or Esc does not).
inline constexpr const char* kReplaceExistingQuestion =
    GermanText(Message::kReplaceExistingQuestion);
inline constexpr const char* kChangedOnDiskQuestion = GermanText(Message::kChangedOnDiskQuestion);

}  // namespace morva
