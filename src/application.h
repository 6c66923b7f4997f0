// The one application object: it owns the state of every subsystem for the whole run
// and connects them. The editor loop reaches the target link, the debugger, the files
// dialogs, the help viewer and find through the EditorHooks this object implements.
#pragma once

#include <memory>
#include <string>

#include "assembler/assembler.h"
#include "debugger/debugger.h"
#include "editor/editor.h"
#include "files/external_tools.h"
#include "files/load_save.h"
#include "frame/frame.h"
#include "frame/start_up.h"
#include "help/find_dialog.h"
#include "help/help_viewer.h"

namespace morva {

class TargetConnection;

class Application : public EditorHooks {
 public:
  Application(Frame& frame, ProgramRunner runner);
  ~Application() override;

  // Start-up, then the editor loop; leaves only through the fatal exit.
  [[noreturn]] void Run(const StartUpOptions& options);

  // What a signal or crash handler needs to keep modified text.
  EmergencyCopy& emergency_copy() { return emergency_copy_; }
  EditorState& editor() { return editor_; }

  // EditorHooks.
  bool LinkSetUp() override;
  bool ReconnectTarget() override;
  void ShowLinkReport() override;
  void StartupExchange() override;
  void ShowMemoryCaption() override;
  void ShowSignCaption() override;
  void ToggleSignedDisplay() override;
  void ToggleMemoryPanel() override;
  void ResetCycleCounter() override;
  bool DisassemblyWindow() override;
  void EditMemory() override;
  void SetRegister() override;
  void AskMemoryPanelAddress() override;
  void FollowCursorLine(int line) override;
  int CollectMemory() override;
  void RequestMemory() override;
  void DownloadAfterAssembly() override;
  int Step() override;
  void ResetTarget() override;
  int StartGo(int current_line, GoKind kind, const std::vector<int>& breakpoint_lines) override;
  int PollGo() override;
  void StopGo() override;
  void KeyRead() override;
  void RamReader() override;
  void ExternalAssembler() override;
  std::string LoadRefusal(const std::string& name) override;
  LoadResult LoadFile(const std::string& name) override;
  SaveResult SaveFile(SaveMode mode) override;
  FileKeyResult FileKeyHandler(uint16_t key_code) override;
  FileKeyResult FilesMenu() override;
  void HelpViewer() override;
  void HelpOnPanel(int column, int row) override;
  int FindDialog(char entry_letter) override;
  int SerialDescriptor() override;
  int AwaitedMemoryBytes() override;
  bool MemoryPanelStale() override;
  void RedrawPanels() override;

 private:
  Frame& frame_;
  ProgramRunner runner_;
  EditorState editor_;
  AssemblerState assembler_;
  DebuggerState debugger_;
  FindState find_;
  HelpState help_;
  EmergencyCopy emergency_copy_;
  std::unique_ptr<TargetConnection> target_;
};

}  // namespace morva
