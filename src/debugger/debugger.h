// The debugger: the step engine that moves the user's program on the chip one
// instruction at a time, and the register and memory panels of the debugger screen.
// This is the header the rest of the program includes.
#pragma once

#include "debugger/address_entry.h"
#include "debugger/debugger_state.h"
#include "debugger/disassembly_window.h"
#include "debugger/go.h"
#include "debugger/memory_panel.h"
#include "debugger/panel_topics.h"
#include "debugger/register_panel.h"
#include "debugger/step_engine.h"
#include "debugger/step_talker.h"
