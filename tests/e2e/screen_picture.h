// The picture of MORVA's screen in docs/ and the README: the real program, driven in
// the end-to-end terminal against the simulated board, drawn cell by cell as SVG.
#pragma once

#include <string>

#include "terminal_session.h"

namespace morva::testing {

// The screen of the session as an SVG image: every cell's background as a rectangle,
// its character (box-drawing and shade characters too) in its PC colour.
std::string ScreenSvg(const TerminalSession& session);

// Runs morva on a copy of COUNTER.ASS against a fresh simulated board, with English
// texts: uploads the talker, steps three instructions with F7 and shows the RAM panel.
// Returns the screen as ScreenSvg draws it, or "" with `error` set.
std::string CaptureCounterScreen(const std::string& source_directory, std::string& error);

}  // namespace morva::testing
