// Writing the intermediate records of pass 1 into the record blocks. Every write is
// bounded by the block's hard limit: a line whose records would run past it gets an
// error instead of overwriting memory.
#include <cstdio>
#include <cstring>

#include "assembler/assembler_internal.h"

namespace morva {
uint8_t* CurrentBlock(Assembly& assembly) {
  return assembly.state.blocks[assembly.state.block_index].get();
}

void AppendRecordByte(Assembly& assembly, uint8_t byte) {
  AssemblerState& state = assembly.state;
  if (state.record_write >= state.hard_limit) {
    SetError(state, kErrorLineTooLong);
    return;
  }
  CurrentBlock(assembly)[state.record_write++] = byte;
}

void BeginRecordForLine(Assembly& assembly, char letter, uint16_t line_number) {
  AssemblerState& state = assembly.state;
  // Bytes after an origin that pass 2 does not know of (ORG below $100, RMB below
  // $200) tell it their address first, so both passes count the same addresses.
  if (state.origin_pending && letter != 'b' && letter != 'c') {
    state.origin_pending = false;
    char address[8];
    std::snprintf(address, sizeof address, "$%04x", static_cast<unsigned>(state.location_counter));
    BeginRecordForLine(assembly, 'b', line_number);
    AppendRecordText(assembly, address);
    EndRecord(assembly);
  }
  state.last_record_is_reserve = false;
  AppendRecordByte(assembly, static_cast<uint8_t>(line_number & 0xFF));
  AppendRecordByte(assembly, static_cast<uint8_t>(line_number >> 8));
  AppendRecordByte(assembly, static_cast<uint8_t>(letter));
}

void BeginRecord(Assembly& assembly, char letter) {
  BeginRecordForLine(assembly, letter, assembly.state.line_number);
}

void AppendRecordText(Assembly& assembly, std::string_view text) {
  for (char character : text) AppendRecordByte(assembly, static_cast<uint8_t>(character));
}

void AppendRecordSpan(Assembly& assembly, const uint8_t* begin, const uint8_t* end) {
  for (const uint8_t* position = begin; position < end; ++position)
    AppendRecordByte(assembly, *position);
}

void AppendHexPair(Assembly& assembly, uint8_t byte) {
  AppendRecordByte(assembly, static_cast<uint8_t>(kHexPairs[byte * 2]));
  AppendRecordByte(assembly, static_cast<uint8_t>(kHexPairs[byte * 2 + 1]));
}

void AppendLowerHexPair(Assembly& assembly, uint8_t byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  AppendRecordByte(assembly, static_cast<uint8_t>(kDigits[byte >> 4]));
  AppendRecordByte(assembly, static_cast<uint8_t>(kDigits[byte & 0x0F]));
}

void AppendOpcodePairs(Assembly& assembly, const OpcodeField& field) {
  AppendHexPair(assembly, field.first);
  if (field.second != 0) AppendHexPair(assembly, field.second);
}

void EndRecord(Assembly& assembly) {
  AppendRecordByte(assembly, kLineFeed);
}

}  // namespace morva
