// The editor loop's calls into the other subsystems. The editor knows only this
// interface; the application object implements it by calling the target link, the
// debugger, the files subsystem and the help viewer. Until a board is linked, the
// target operations report "no target" and the editor works on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morva {

// Result of LoadFile: loaded as a new pick-list entry, loaded with the position of a
// known entry restored, or nothing loaded (the text is empty).
enum class LoadResult : int { kNewEntry = 1, kKnownEntry = 2, kFailed = -1 };
enum class SaveMode : int { kPlain = 0, kVerify = 1, kAskName = 2 };
// Result of SaveFile: written (or, when verifying, the user said no), not written (empty
// text or the file could not be written), or cancelled with Esc.
enum class SaveResult : int { kSaved = 1, kNotSaved = 0, kCancelled = -1 };

// What a file key or the files menu did: nothing, a command carried out, or a file
// chosen: its name is the current file name and the editor loop opens it now.
enum class FileKeyResult : int { kNothingDone = 0, kCommandDone = 1, kFileOpened = 99 };

class EditorHooks {
 public:
  virtual ~EditorHooks() = default;

  // Target link and debugger. The defaults are those of "no target".
  // File set-up of a source while no earlier attempt failed: true when a talker answered.
  virtual bool LinkSetUp() { return false; }
  // File set-up of a source after an earlier set-up found no target or the link was
  // lost: reopens the line when it has closed and sends "Q"; true when a talker answered.
  virtual bool ReconnectTarget() { return false; }
  // File set-up in the assembler layout, after its assembly: writes into the INFO box
  // why there is no target, when the line could not be opened.
  virtual void ShowLinkReport() {}
  // File set-up with a target: clear the chip's RAM $00-$4F and execute one NOP.
  virtual void StartupExchange() {}
  // File set-up in the assembler layout, after the debugger screen is drawn.
  virtual void ShowMemoryCaption() {}
  virtual void ShowSignCaption() {}
  // F4 / F10 in the assembler layout: flip the signed flag (memory-panel mode) and
  // redraw its caption.
  virtual void ToggleSignedDisplay() {}
  virtual void ToggleMemoryPanel() {}
  // Alt-0: the cycle counter starts again from zero.
  virtual void ResetCycleCounter() {}
  // Alt-D in the assembler layout: the disassembly window of the chip's memory; false
  // when there is no chip to read.
  virtual bool DisassemblyWindow() { return false; }
  // Alt-E: edit the bytes the memory panel shows, on the chip. Alt-R: set a register.
  virtual void EditMemory() {}
  virtual void SetRegister() {}
  // Every drawing pass in the assembler layout: the register panel's program counter
  // follows the cursor's line.
  virtual void FollowCursorLine(int line) { (void)line; }
  // Alt-G in the assembler layout: asks for an address or label; the memory panel then
  // shows the 64 bytes from there.
  virtual void AskMemoryPanelAddress() {}
  // Idle, while a dump is awaited with the target present: 1 while fewer than 64 bytes
  // are in, 0 once the memory panel is drawn.
  virtual int CollectMemory() { return 0; }
  // Idle slot, while editing with the target present: send the dump request.
  virtual void RequestMemory() {}
  // Idle slot after an assembly that produced bytes (the loop then sets the assembled
  // length to 0).
  virtual void DownloadAfterAssembly() {}
  // Idle slot while a step is due or a run steps on: one step; a line > 0 to continue
  // at, -2 for the next line, 0 or -1 to stay.
  virtual int Step() { return 0; }
  // F8: the reset prompt with start byte 0x00, then 9600 baud 8N1 (the editor
  // assembles afterwards).
  virtual void ResetTarget() {}
  // Shift-F9 (kGo) and Shift-F7 (kStepOver) from 1-based line `current_line`; the
  // breakpoints' lines ascending. kGoStarted: the program runs (RunState::kGoing)
  // until PollGo reports its stop; kGoSingleStep: not a call, step it like F7;
  // kGoRefused: nothing happened (no target, no code, the chip did not answer).
  enum class GoKind : uint8_t { kGo, kStepOver };
  static constexpr int kGoStarted = 0;
  static constexpr int kGoSingleStep = 1;
  static constexpr int kGoRefused = -1;
  virtual int StartGo(int current_line, GoKind kind, const std::vector<int>& breakpoint_lines) {
    (void)current_line;
    (void)kind;
    (void)breakpoint_lines;
    return kGoRefused;
  }
  // Idle while the run state is RunState::kGoing: 0 while the program runs; once it has stopped,
  // the line of the stop address (> 0), or -1 when no line has it (the cursor stays).
  virtual int PollGo() { return -1; }
  // Esc while the program runs: asks it to stop.
  virtual void StopGo() {}
  // Every key read by the editor loop: a notice on screen goes with it.
  virtual void KeyRead() {}
  // F6: the RAM reader sequence (the editor redraws afterwards).
  virtual void RamReader() {}
  // Ctrl-F9 in the plain layout: the external assembler, its key wait and the redraw
  // of the editor's menu and bottom lines.
  virtual void ExternalAssembler() {}

  // Files, help and find.
  // Why the named file cannot be opened (a directory, a device, unreadable, too long),
  // or "" when it can or does not exist yet. The file set-up asks before it changes
  // anything, so a refused file leaves the current document as it was.
  virtual std::string LoadRefusal(const std::string& name) {
    (void)name;
    return {};
  }
  // The file set-up's load of the current file name (files: LoadFile).
  virtual LoadResult LoadFile(const std::string& name) = 0;
  // F2 (kPlain) and Alt-X on a modified text (kVerify) (files: SaveFile).
  virtual SaveResult SaveFile(SaveMode mode) = 0;
  // Sees every key with the normal continuation.
  virtual FileKeyResult FileKeyHandler(uint16_t key_code) {
    (void)key_code;
    return FileKeyResult::kNothingDone;
  }
  // Alt-F.
  virtual FileKeyResult FilesMenu() { return FileKeyResult::kNothingDone; }
  // F1: help for the word at the cursor.
  virtual void HelpViewer() {}
  // A click on the debugger screen outside the source window, at (column, row): help on
  // the panel caption there, if it is one.
  virtual void HelpOnPanel(int column, int row) {
    (void)column;
    (void)row;
  }
  // Ctrl-I, Ctrl-L, Ctrl-Q with the entry letter: the line found, or 0.
  virtual int FindDialog(char entry_letter) {
    (void)entry_letter;
    return 0;
  }

  // A full redraw of the debugger screen: the register and memory panels, their
  // captions and the link line shown again with the last real values.
  virtual void RedrawPanels() {}

  // The serial line's descriptor, so that the idle wait also wakes on received bytes;
  // -1 when no line is open.
  virtual int SerialDescriptor() { return -1; }
  // Bytes of the awaited memory reply still to come (0: none awaited), so that the idle
  // wait can sleep while they are on the wire and take them in at once.
  virtual int AwaitedMemoryBytes() { return 0; }
  // Whether the memory panel shows RAM the chip may since have changed (a run stopped
  // before its dump), or the talker dumps another area than the panel shows: the idle
  // refresh then comes without its pause after a step.
  virtual bool MemoryPanelStale() { return false; }
};

}  // namespace morva
