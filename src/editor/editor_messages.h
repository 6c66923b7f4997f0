// The texts the editor and the load and save code show the user about the text and
// its file, in one place so that they move into the message table as a whole.
#pragma once

namespace morva {

// A notice: an insertion (typing, Enter, a paste) that the text cannot take.
inline constexpr char kTextFullNotice[] = "TEXT FULL (60000 BYTES): NOT INSERTED";
// Notices: why a file was not opened; the file's name follows after ": ".
inline constexpr char kNotOpenedDirectory[] = "NOT OPENED, A DIRECTORY";
inline constexpr char kNotOpenedNotRegular[] = "NOT OPENED, NOT A FILE";
inline constexpr char kNotOpenedTooLong[] = "NOT OPENED, OVER 60000 BYTES";
inline constexpr char kNotOpenedUnreadable[] = "NOT OPENED, NOT READABLE";
// Questions in the verify box before a save (Y/J writes, N or Esc does not).
inline constexpr char kReplaceExistingQuestion[] = "REPLACE EXISTING FILE?";
inline constexpr char kChangedOnDiskQuestion[] = "CHANGED ON DISK! SAVE?";

}  // namespace morva
