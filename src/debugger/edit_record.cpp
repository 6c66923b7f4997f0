/*
 * Maintains the list of edited bytes, which the caller owns and passes in. RecordEdit keeps it
 * sorted by address with one entry per address; the other functions read or shorten it without
 * disturbing that order. EditsToKeep splits the edits a download would overwrite into those that
 * survive and those that end.
 */
#include "debugger/edit_record.h"

#include <algorithm>

namespace morva {

namespace {

auto Find(std::vector<EditedByte>& edits, uint16_t address) {
  return std::find_if(edits.begin(), edits.end(),
                      [address](const EditedByte& e) { return e.address == address; });
}

}  // namespace

void RecordEdit(std::vector<EditedByte>& edits, uint16_t address, uint8_t value,
                std::optional<uint8_t> program_byte) {
  auto at = Find(edits, address);
  if (at != edits.end()) {
    // An address edited twice keeps the program's byte of the first edit: that is the
    // byte the chip would hold without the user.
    program_byte = at->program_byte;
    // Removing the old entry first lets an edit be undone: program byte $12, edited to $34, then
    // back to $12, returns below with no entry left.
    edits.erase(at);
  }
  if (program_byte && *program_byte == value) return;
  const auto place =
      std::lower_bound(edits.begin(), edits.end(), address,
                       [](const EditedByte& e, uint16_t wanted) { return e.address < wanted; });
  edits.insert(place, EditedByte{address, value, program_byte});
}

std::optional<uint8_t> EditedValue(const std::vector<EditedByte>& edits, uint16_t address) {
  for (const EditedByte& edit : edits) {
    if (edit.address == address) return edit.value;
  }
  return std::nullopt;
}

void ForgetEdits(std::vector<EditedByte>& edits, uint16_t first, uint16_t last) {
  std::erase_if(edits,
                [&](const EditedByte& e) { return e.address >= first && e.address <= last; });
}

std::vector<KeptByte> EditsToKeep(std::vector<EditedByte>& edits, const ProgramByteAt& program,
                                  const std::function<bool(uint16_t)>& downloaded,
                                  std::optional<uint16_t>& replaced_first,
                                  uint16_t& replaced_last) {
  std::vector<KeptByte> kept;
  replaced_first.reset();
  replaced_last = 0;
  std::erase_if(edits, [&](const EditedByte& edit) {
    if (!downloaded(edit.address)) return false;
    // Two empty optionals compare equal, so an edit where the program had no byte and still has
    // none is kept.
    if (program(edit.address) == edit.program_byte) {
      kept.push_back({edit.address, edit.value});
      return false;
    }
    // The list is in address order, so the first edit to end has the lowest address and the last
    // one the highest.
    if (!replaced_first) replaced_first = edit.address;
    replaced_last = edit.address;
    return true;
  });
  return kept;
}

}  // namespace morva
