// The editor loop's calls into the other subsystems. The editor knows only this
// interface; the application object implements it by calling the target link, the
// debugger, the files subsystem and the help viewer. Until a board is linked, the
// target operations report "no target" and the editor works on its own.
#pragma once

#include <cstdint>
#include <string>

namespace morva {

// Result of LoadFile: loaded as a new pick-list entry, loaded with the position of a
// known entry restored, or nothing loaded (the text is empty).
enum class LoadResult : int { kNewEntry = 1, kKnownEntry = 2, kFailed = -1 };
enum class SaveMode : int { kPlain = 0, kVerify = 1, kAskName = 2 };
// Result of SaveFile: written (or, when verifying, the user said no), not written (empty
// text or the file could not be written), or cancelled with Esc.
enum class SaveResult : int { kSaved = 1, kNotSaved = 0, kCancelled = -1 };

constexpr int kRestartCode = 99;

class EditorHooks {
 public:
  virtual ~EditorHooks() = default;

  // Target link and debugger.
  virtual bool LinkSetUp() { return false; }  // true when a talker answered
  virtual void StartupExchange() {}
  virtual void ShowMemoryCaption() {}
  virtual void ShowSignCaption() {}
  virtual void ToggleSignedDisplay() {}      // F4
  virtual void ToggleMemoryPanel() {}        // F10
  virtual int CollectMemory() { return 0; }  // 1 while fewer than 64 bytes are in
  virtual void RequestMemory() {}
  virtual void DownloadAfterAssembly() {}  // may clear the download/target bits
  virtual int Step() { return 0; }         // line > 0, -2 next line, 0/-1 stay
  virtual void ResetTarget() {}            // F8
  virtual void RamReader() {}              // F6
  virtual void ExternalAssembler() {}      // Ctrl-F9 in the plain layout

  // Files, help and find.
  virtual LoadResult LoadFile(const std::string& name) = 0;
  virtual SaveResult SaveFile(SaveMode mode) = 0;
  virtual int FileKeyHandler(uint16_t key_code) {
    (void)key_code;
    return 0;
  }  // 99 = restart
  virtual int FilesMenu() { return 0; }
  virtual void HelpViewer() {}
  virtual int FindDialog(char entry_letter) {
    (void)entry_letter;
    return 0;
  }  // line or 0

  // The serial line's descriptor, so that the idle wait also wakes on received bytes;
  // -1 when no line is open.
  virtual int SerialDescriptor() { return -1; }
};

}  // namespace morva
