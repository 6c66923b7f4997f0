// The console: the screen (a VideoMemory presented to the terminal), the keyboard
// (KeyEvents with the PC shift state), the speaker, and the one wait primitive that
// every waiting loop of the program uses, so that none of them spins.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/video_memory.h"

namespace morva {

// Shift-state bits as the PC keyboard reports them.
constexpr uint8_t kShiftRight = 0x01;
constexpr uint8_t kShiftLeft = 0x02;
constexpr uint8_t kShiftCtrl = 0x04;
constexpr uint8_t kShiftAlt = 0x08;

// The code of a KeyEvent that stands for a bracketed paste; the text comes from
// Console::PastedText once the event has been read.
constexpr uint16_t kPasteKeyCode = 0x1FF;

// How the process ends: 0 for the user's own exit, 1 for every fatal one.
enum class ExitStatus : int { kNormal = 0, kFailure = 1 };

// The mouse's events, as codes above every KeyCode: a press of the left button and a
// turn of the wheel, with the cell in the event's column and row.
constexpr uint16_t kMouseClickCode = 0x1000;
constexpr uint16_t kMouseWheelUpCode = 0x1001;
constexpr uint16_t kMouseWheelDownCode = 0x1002;

// One key as read: `code` is the KeyCode without the editor's Ctrl addition
// (character code 1..255, or 256 + PC scan code), `shift` the shift state held with it.
// A mouse event has one of the mouse codes and the cell it happened on (from 1).
struct KeyEvent {
  uint16_t code{0};
  uint8_t shift{0};
  uint8_t column{0};
  uint8_t row{0};
};

// True for the events of the mouse.
constexpr bool IsMouseEvent(const KeyEvent& event) {
  return event.code >= kMouseClickCode && event.code <= kMouseWheelDownCode;
}

class Console {
 public:
  virtual ~Console() = default;

  virtual VideoMemory& Video() = 0;

  // True when a key (or a pushed-back code) is waiting; never blocks.
  virtual bool KeyWaiting() = 0;
  // Reads the next key; returns {0, 0} at once when none is waiting.
  virtual KeyEvent ReadKey() = 0;
  // Pushes one code back; the next ReadKey returns it first. A second push-back
  // while one is pending changes nothing.
  virtual void PushBack(uint16_t code) = 0;
  // The shift state of the last key read.
  virtual uint8_t ShiftState() = 0;
  // The text of the last paste event read (UTF-8, line ends as the terminal sent them).
  virtual const std::string& PastedText() {
    static const std::string kNone;
    return kNone;
  }

  // Presents the video memory, then blocks until a key is waiting, one of `fds` is
  // readable, or the clock reaches `deadline_ms` (Clock::NowMilliseconds base).
  virtual void WaitUntil(int64_t deadline_ms, std::span<const int> fds = {}) = 0;
  // Presents the video memory, then sleeps until `deadline_ms` whatever arrives.
  virtual void SleepUntil(int64_t deadline_ms) = 0;
  // Presents the video memory now (the renderer diffs, so this is cheap).
  virtual void Present() = 0;

  // One beep of the speaker: frequency in Hz and duration in ms (the terminal bell
  // sounds once; the duration is still waited).
  virtual void Tone(int frequency_hz, int duration_ms) = 0;

  // Whether mouse events are read: only the editor between its commands wants them, so
  // that a click never answers a dialog. While off, mouse events are dropped as they
  // arrive or come up to be read. Off at start; the other events are untouched.
  virtual void SetMouseWanted(bool) {}
  // Shows the text in the terminal's title (the previous title comes back at exit).
  virtual void SetTitle(std::string_view) {}

  // Gives the terminal back to a child program (normal mode, main screen) and takes
  // it again afterwards, redrawing everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // Restores the terminal, clears it to light grey on black, writes the message at
  // the top-left and ends the process with the status. The fake console throws instead.
  [[noreturn]] virtual void Terminate(const std::string& message, ExitStatus status) = 0;
};

}  // namespace morva
