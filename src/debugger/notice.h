// The debugger's one-line notices (the program runs, the chip gave no answer, where
// a run stopped), in the INFO box's colours in the hint rows right of the source,
// until the next key or the next notice.
#pragma once

#include <string_view>

#include "debugger/debugger_state.h"
#include "frame/frame.h"

namespace morva {

constexpr uint8_t kNoticeAttribute = 0x3E;  // the INFO box's yellow on cyan

// The texts, in code page 437 ("\xC4" is the dash).
constexpr std::string_view kNoticeRunning = "RUNNING \xC4 Esc stops";
constexpr std::string_view kNoticeNoAnswer = "no answer from the chip\xC4 F8 resets it";
constexpr std::string_view kNoticeStoppedAt = "stopped at $";
constexpr std::string_view kNoticeNoTalker = "Go needs the new talker";

enum class NoticeLifetime : uint8_t { kUntilKey, kUntilStop };

// Shows the text (wrapped onto the second row when longer than one), keeping the
// cells it covers.
void ShowNotice(Frame& frame, DebuggerState& state, std::string_view text,
                NoticeLifetime lifetime = NoticeLifetime::kUntilKey);
// Puts the covered cells back; `key` says a key was read, which a running notice
// outlives.
void ClearNotice(Frame& frame, DebuggerState& state, bool key);

}  // namespace morva
