// Changing the chip's memory and registers by hand, on the real target link: Alt-E
// edits the 64 bytes the memory panel shows, Alt-R sets one of the user's registers.
// Both read what the chip holds first and show what it holds afterwards; the bytes the
// user changed are kept in the debugger's edit record.
//
// The user's registers live in the talker's frame, seven bytes on the chip's stack
// just below the user's SP (CCR, A, B, X high, X low, Y high, Y low; the SP itself
// addresses the frame's last byte). Setting a register writes its bytes in the frame
// with the memory writer, so the next step pulls it like any other; a new SP is set by
// an LDS the talker executes, which rebuilds the frame there, and the CCR the LDS
// changed is written back.
#pragma once

#include <cstdint>

#include "debugger/debugger_state.h"
#include "debugger/edit_record.h"
#include "debugger/memory_edit.h"
#include "frame/frame.h"
#include "target/target.h"

namespace morva {

// The first address of the 64 bytes the memory panel shows.
uint16_t MemoryPanelAddress(const DebuggerState& state);
// The chip's map as far as writing goes, with the user's SP `sp`.
ChipMap MapOfChip(const TargetLink& link, uint16_t sp);

// Alt-E: reads the panel's bytes, lets the user type over them and writes the changed
// ones on Enter (RAM and registers with the memory writer, the EEPROM with the EEPROM
// writer); Esc puts the panel back. `program` gives the assembled program's bytes for
// the edit record.
void EditMemoryOnTarget(Frame& frame, DebuggerState& state, TargetLink& link,
                        const ProgramByteAt& program);
// Alt-R: asks for "register=value" on the hint rows and sets it on the chip; a refused
// entry is said in a notice and comes up again with the next Alt-R.
void SetRegisterOnTarget(Frame& frame, DebuggerState& state, TargetLink& link);

}  // namespace morva
