// The texts the user reads, in one table: a row per message and a column per language.
// The German column holds the program's original texts, exactly as they have always
// read (some of them English); the English column says the same in correct English in
// no more room than the original has. The language is chosen once at start from the
// locale (German when LC_ALL, LC_MESSAGES or LANG, the first one set, starts with "de"),
// and MORVA_LANG=de or MORVA_LANG=en overrides it.
//
// Adding a message: add its name to `Message` (before kCount) and its row at the same
// place in kMessageTable; the build fails while a row is missing, out of order or empty.
// Assembler errors have their own numbered table (assembler/errors.h), of the same shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morva {

enum class Language : uint8_t { kGerman, kEnglish };

enum class Message : uint16_t {
  kEditorExit,
  kOutOfMemory,
  kRecentFilesOutOfMemory,
  kSystemIntegrity,
  kNoMemory101,
  kNoMemory102,
  kNoMemory103,
  kNoMemory104,
  kTerminalHungUp,
  kTerminated,
  kNeedsTerminal,
  kEmergencyCopySaved,
  kEmergencyCopyFailed,
  kUploadOkay,
  kEepromNotLoaded,
  kNoAnswerEepromNotWritten,
  kErrorsNotWritten,
  kRangeNotInEeprom,
  kRangeInTalkersPage,
  kRangePastEeprom,
  kRangeReadBackWrong,
  kRangeNoAnswer,
  kNotFound,
  kTextFull,
  kNotOpenedDirectory,
  kNotOpenedNotRegular,
  kNotOpenedTooLong,
  kNotOpenedUnreadable,
  kReplaceExistingQuestion,
  kChangedOnDiskQuestion,
  kGoRunning,
  kGoNoAnswer,
  kGoStoppedAt,
  kGoNeedsNewTalker,
  kGoAreaUsed,
  kCycleCaption,
  kAddressEmpty,
  kAddressNotUnderstood,
  kAddressTooLarge,
  kDisassemblyTitle,
  kDisassemblyEntry,
  kDisassemblyLegend,
  kDisassemblyHelpCaption,
  kDisassemblyNoAnswer,
  kDisassemblyAnyKey,
  kDisassemblyExplanation,
  kEditNeedsTarget,
  kEditKeys,
  kEditNotWritable,
  kEditTalkersPage,
  kEditTalkersRam,
  kEditTalkersStack,
  kEditLinkRegister,
  kEditReadsBack,
  kEditsReplaced,
  kRegisterPrompt,
  kRegisterNotUnderstood,
  kRegisterUnknown,
  kRegisterValueMissing,
  kRegisterValueNotHex,
  kRegisterValueTooLarge,
  kRegisterStackOutside,
  kRegisterCcrXStays,
  kSmallTerminal,
  kSmallTerminalShort,
  kSerialNotSerialDevice,
  kSerialDialoutHint,
  kSerialOwnTerminal,
  kSerialSessionTerminal,
  kSerialInUse,
  kAddressPrompt,
  kMemoryCaptionAt,
  kCount
};

struct MessageRow {
  Message message;
  const char* german;   // UTF-8
  const char* english;  // UTF-8
};

// clang-format off
inline constexpr MessageRow kMessageTable[] = {
    // message                          German                          English
    {Message::kEditorExit,              "editor ausstieg",              "editor exit"},
    {Message::kOutOfMemory,             "out of memory",                "out of memory"},
    {Message::kRecentFilesOutOfMemory,  "RECENTFILES:OUT OF MEMORY",    "RECENT FILES: NO MEMORY"},
    {Message::kSystemIntegrity,         "Systemintegrität verletzt!!",  "system integrity lost!!"},
    {Message::kNoMemory101,             "err:101 no such memory",       "err:101 out of memory"},
    {Message::kNoMemory102,             "err:102 no such memory",       "err:102 out of memory"},
    {Message::kNoMemory103,             "err:103 no such memory",       "err:103 out of memory"},
    {Message::kNoMemory104,             "err:104 no such memory !!",    "err:104 out of memory !!"},
    {Message::kTerminalHungUp,          "MORVA: terminal hung up",      "MORVA: terminal hung up"},
    {Message::kTerminated,              "MORVA: terminated",            "MORVA: terminated"},
    {Message::kNeedsTerminal,           "morva: needs a terminal (80 x 25 or larger)",
                                        "morva: needs a terminal (80 x 25 or larger)"},
    {Message::kEmergencyCopySaved,      "MORVA: geänderter Text gesichert in",
                                        "MORVA: the modified text was saved in"},
    {Message::kEmergencyCopyFailed,     "MORVA: geänderter Text konnte nicht gesichert werden",
                                        "MORVA: the modified text could not be saved"},
    {Message::kUploadOkay,              "!!!   UPLOAD OKAY    !!!",     "!!!   UPLOAD OKAY    !!!"},
    {Message::kEepromNotLoaded,         "EEPROM NOT LOADED",            "EEPROM NOT LOADED"},
    // The download's INFO lines; the ones about a range follow its "$XXXX-$XXXX".
    {Message::kNoAnswerEepromNotWritten, "NO ANSWER: EEPROM NOT WRITTEN", "NO ANSWER: EEPROM NOT WRITTEN"},
    {Message::kErrorsNotWritten,        "ERRORS: NOT WRITTEN",          "ERRORS: NOT WRITTEN"},
    {Message::kRangeNotInEeprom,        "NOT IN EEPROM, NOT WRITTEN",   "NOT IN EEPROM, NOT WRITTEN"},
    {Message::kRangeInTalkersPage,      "TALKER'S PAGE, NOT WRITTEN",   "TALKER'S PAGE, NOT WRITTEN"},
    {Message::kRangePastEeprom,         "PAST THE EEPROM",              "PAST THE EEPROM"},
    {Message::kRangeReadBackWrong,      "READ BACK WRONG",              "READ BACK WRONG"},
    {Message::kRangeNoAnswer,           "NOT WRITTEN: NO ANSWER",       "NOT WRITTEN: NO ANSWER"},
    {Message::kNotFound,                "NOT FOUND",                    "NOT FOUND"},
    // The editor's notices and the save's questions.
    {Message::kTextFull,                "TEXT FULL (60000 BYTES): NOT INSERTED", "TEXT FULL (60000 BYTES): NOT INSERTED"},
    {Message::kNotOpenedDirectory,      "NOT OPENED, A DIRECTORY",      "NOT OPENED, A DIRECTORY"},
    {Message::kNotOpenedNotRegular,     "NOT OPENED, NOT A FILE",       "NOT OPENED, NOT A FILE"},
    {Message::kNotOpenedTooLong,        "NOT OPENED, OVER 60000 BYTES", "NOT OPENED, OVER 60000 BYTES"},
    {Message::kNotOpenedUnreadable,     "NOT OPENED, NOT READABLE",     "NOT OPENED, NOT READABLE"},
    {Message::kReplaceExistingQuestion, "REPLACE EXISTING FILE?",       "REPLACE EXISTING FILE?"},
    {Message::kChangedOnDiskQuestion,   "CHANGED ON DISK! SAVE?",       "CHANGED ON DISK! SAVE?"},
    {Message::kGoRunning,               "LÄUFT ─ Esc hält an",          "RUNNING ─ Esc stops"},
    {Message::kGoNoAnswer,              "keine Antwort vom Chip ─ F8 setzt ihn zurück",
                                        "no answer from the chip ─ F8 resets it"},
    {Message::kGoStoppedAt,             "angehalten bei $%04X",         "stopped at $%04X"},
    {Message::kGoNeedsNewTalker,        "Go braucht den neuen Talker",  "Go needs the new talker"},
    {Message::kGoAreaUsed,              "Go-RAM benutzt: $%04X",        "Go's RAM used: $%04X"},
    // The cycle counter's caption in the register panel, six cells.
    {Message::kCycleCaption,            "TAKTE ",                       "CYCLES"},
    // The address entry of the memory panel and the disassembly.
    {Message::kAddressEmpty,            "NO ADDRESS GIVEN",             "NO ADDRESS GIVEN"},
    {Message::kAddressNotUnderstood,    "NOT AN ADDRESS OR LABEL",      "NOT AN ADDRESS OR LABEL"},
    {Message::kAddressTooLarge,         "ADDRESS ABOVE $FFFF",          "ADDRESS ABOVE $FFFF"},
    // The disassembly window (Alt-D): its captions and what F1 in it explains, a line
    // of at most 55 cells each.
    {Message::kDisassemblyTitle,        "SPEICHER DES CHIPS",           "THE CHIP'S MEMORY"},
    {Message::kDisassemblyEntry,        "ADRESSE: ",                    "ADDRESS: "},
    {Message::kDisassemblyLegend,       "* = ANDERS ALS ASSEMBLIERT",   "* = NOT AS ASSEMBLED"},
    {Message::kDisassemblyHelpCaption,  "F1 = HILFE",                   "F1 = HELP"},
    {Message::kDisassemblyNoAnswer,     "KEINE ANTWORT",                "NO ANSWER"},
    {Message::kDisassemblyAnyKey,       "TASTE",                        "ANY KEY"},
    {Message::kDisassemblyExplanation,
     "Was der Chip jetzt enthält, über den Talker gelesen\n"
     "und als Befehle gezeigt: Adresse, Bytes, Befehl.\n"
     "* und ein rotes Byte: dort enthält der Chip ein anderes\n"
     "Byte als das assemblierte Programm (eine Änderung im\n"
     "Speicher, ein fehlgeschlagener oder noch ausstehender\n"
     "Download, eine Änderung von außen).\n"
     "Graue Bytes liegen außerhalb des Programms und werden\n"
     "nicht verglichen; nach Fehlern im Quelltext gar keine.\n"
     "Auf, Ab, Bild auf, Bild ab blättern, Pos1 geht zurück.\n"
     "Adresse ($B700) oder Label tippen, dann Enter.",
     "What the chip holds now, read through the talker and\n"
     "listed as instructions: address, bytes, instruction.\n"
     "* and a red byte: the chip holds another byte there\n"
     "than the assembled program (an edit in memory, a\n"
     "download that failed or is still to come, a change\n"
     "from outside).\n"
     "Grey bytes lie outside the program and are not\n"
     "compared; after errors in the source none are.\n"
     "Up, Down, PgUp, PgDn scroll, Home goes back.\n"
     "Type an address ($B700) or a label, then Enter."},
    // Editing the chip's memory (Alt-E) and its registers (Alt-R): notices, at most 46
    // cells once filled in; "%04X" is the address refused.
    {Message::kEditNeedsTarget,         "kein Chip verbunden: nichts geändert",
                                        "no chip linked: nothing changed"},
    {Message::kEditKeys,                "Hex tippen, Enter schreibt, Esc bricht ab",
                                        "type hex, Enter writes, Esc cancels"},
    {Message::kEditNotWritable,         "$%04X: weder RAM, Register noch EEPROM",
                                        "$%04X: not RAM, registers or EEPROM"},
    {Message::kEditTalkersPage,         "$%04X: Seite des Talkers, gesperrt",
                                        "$%04X: the talker's page, refused"},
    {Message::kEditTalkersRam,          "$%04X: RAM des Talkers, gesperrt",
                                        "$%04X: the talker's RAM, refused"},
    {Message::kEditTalkersStack,        "$%04X: Stack des Talkers; Register mit Alt-R",
                                        "$%04X: the talker's stack; registers: Alt-R"},
    {Message::kEditLinkRegister,        "$%04X: trägt die Verbindung, gesperrt",
                                        "$%04X: carries the link, refused"},
    {Message::kEditReadsBack,           "$%04X: $%02X geschrieben, liest $%02X",
                                        "$%04X: wrote $%02X, reads $%02X"},
    // An INFO line of the download, after "$XXXX-$XXXX".
    {Message::kEditsReplaced,           "GEÄNDERT, NUN WIEDER PROGRAMM", "EDITED, NOW THE PROGRAM'S"},
    {Message::kRegisterPrompt,          "Register setzen (A=12):",      "Set register (A=12):"},
    {Message::kRegisterNotUnderstood,   "z.B. A=12 X=$1234 CCR=D0 SP=$00C3",
                                        "e.g. A=12 X=$1234 CCR=D0 SP=$00C3"},
    // "%s" is the register's name as typed.
    {Message::kRegisterUnknown,         "%s: kein Register (A B D X Y CCR SP)",
                                        "%s: not a register (A B D X Y CCR SP)"},
    {Message::kRegisterValueMissing,    "%s: Wert fehlt (hexadezimal)", "%s: no value (hexadecimal)"},
    {Message::kRegisterValueNotHex,     "%s: Wert nicht hexadezimal",   "%s: value not hexadecimal"},
    {Message::kRegisterValueTooLarge,   "%s: höchstens $%s",            "%s: at most $%s"},
    {Message::kRegisterStackOutside,    "SP nur $%04X-%04X, $%04X-%04X, $%04X-%04X",
                                        "SP only $%04X-%04X, $%04X-%04X, $%04X-%04X"},
    {Message::kRegisterCcrXStays,       "CCR: der Chip hält $%02X (X bleibt 0)",
                                        "CCR: the chip holds $%02X (X stays 0)"},
    // Shown instead of the screen while the terminal is too small, with its columns and
    // rows; the short form when the long one is wider than the terminal.
    {Message::kSmallTerminal,
     "MORVA braucht ein Terminal von mindestens 80 x 25 Zeichen (dieses hat %d x %d)",
     "MORVA needs a terminal of at least 80 x 25 characters (this one is %d x %d)"},
    {Message::kSmallTerminalShort,      "MORVA braucht 80 x 25 (jetzt %d x %d)",
                                        "MORVA needs 80 x 25 (now %d x %d)"},
    // Why the serial line could not be opened, after the device's name and ": ".
    {Message::kSerialNotSerialDevice,   "kein serielles Gerät",         "not a serial device"},
    {Message::kSerialDialoutHint,       " ─ gehört der Benutzer zur Gruppe dialout?",
                                        " ─ is your user in the dialout group?"},
    {Message::kSerialOwnTerminal,       "abgelehnt: das Terminal dieses Programms",
                                        "refused: this program's own terminal"},
    {Message::kSerialSessionTerminal,   "abgelehnt: das Terminal der Sitzung %d (Prozess %d)",
                                        "refused: the terminal of session %d (process %d)"},
    {Message::kSerialInUse,             "belegt von Prozess %d (%s)",   "in use by process %d (%s)"},
    // Alt-G: the entry line's prompt, and the memory panel's caption for its 64 bytes in
    // the caption's 20 cells.
    {Message::kAddressPrompt,           "ADRESSE ODER LABEL:",          "ADDRESS OR LABEL:"},
    {Message::kMemoryCaptionAt,         "SPEICHER $%04X-$%04X",         "MEMORY   $%04X-$%04X"},
};
// clang-format on

namespace message_table_check {

constexpr size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Every row in the place of its name, both texts present.
constexpr bool RowsComplete() {
  if (std::size(kMessageTable) != static_cast<size_t>(Message::kCount)) return false;
  for (size_t i = 0; i < std::size(kMessageTable); ++i) {
    const MessageRow& row = kMessageTable[i];
    if (static_cast<size_t>(row.message) != i) return false;
    if (row.german == nullptr || row.english == nullptr) return false;
    if (Length(row.german) == 0 || Length(row.english) == 0) return false;
  }
  return true;
}

}  // namespace message_table_check

static_assert(message_table_check::RowsComplete(),
              "kMessageTable needs one complete row per Message, in the enum's order");

// Returns a message's text (UTF-8) in the language.
constexpr const char* MessageText(Message message, Language language) {
  const MessageRow& row = kMessageTable[static_cast<size_t>(message)];
  return language == Language::kGerman ? row.german : row.english;
}

// Returns a message's German text, the one the program has always shown.
constexpr const char* GermanText(Message message) {
  return MessageText(message, Language::kGerman);
}

// Chooses the language from the values of MORVA_LANG, LC_ALL, LC_MESSAGES and LANG
// (each may be null): MORVA_LANG "de" or "en" decides; otherwise the first of the others
// that is set and not empty, German when it starts with "de", English otherwise.
Language ChooseLanguage(const char* morva_lang, const char* lc_all, const char* lc_messages,
                        const char* lang);

// The same from the process's environment.
Language LanguageFromEnvironment();

}  // namespace morva
