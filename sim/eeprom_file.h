// The --eeprom persistence file: the EEPROM array's bytes followed by the CONFIG cell,
// so the talker and CONFIG survive restarts of the simulator as they survive power-off.
#pragma once

#include <string>

#include "eeprom.h"

namespace morva::sim {

// Loads the file into the EEPROM; returns false with a message when it cannot be read
// or has the wrong size for the part, or is not a regular file. A missing file is not
// an error (`found` = false).
bool LoadEepromFile(const std::string& path, Eeprom& eeprom, bool& found, std::string& error);
// Writes the EEPROM through a temporary file (mkstemp) and rename, through a symlink to
// the file it names; returns false with a message.
bool SaveEepromFile(const std::string& path, const Eeprom& eeprom, std::string& error);

}  // namespace morva::sim
