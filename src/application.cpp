/*
 * Receives the editor loop's hook calls and passes them on, either to the TargetConnection or to
 * the free functions that draw panels, move files, show help and search. The states those
 * functions work on live in this one object, so a hook mostly adds the right arguments. The
 * assembler state is handed to the loop and read back here for label lookup, memory editing,
 * disassembly and the download. The debugger state is shared with the target connection, which is
 * why captions are redrawn here after a step, a stop or a reset.
 */
#include "application.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "files/file_keys.h"
#include "frame/fatal_exit.h"
#include "frame/notices.h"
#include "target_connection.h"

namespace morva {

// Members are built in declaration order, so debugger_ exists before target_ is given it, and it
// is destroyed after target_. The runner parameter is empty once moved; later code must use
// runner_.
Application::Application(Frame& frame, ProgramRunner runner)
    : frame_(frame),
      runner_(std::move(runner)),
      target_(std::make_unique<TargetConnection>(frame, debugger_)) {
  // The loop keeps this record current, so a signal can save modified text at once.
  editor_.emergency_copy = &emergency_copy_;
}

// Defined here because the header only declares TargetConnection, and the unique_ptr needs the
// complete type to delete it.
Application::~Application() = default;

void Application::Run(const StartUpOptions& options) {
  // Start-up takes a handler without a result, so the FileKeyResult is dropped here.
  StartUp(frame_, options, [this](uint16_t key_code) { FileKeyHandler(key_code); });
  // Run is declared noreturn, so this call must not come back.
  EditorLoop(frame_, editor_, assembler_, *this);
}

// Every source starts with an empty return stack (F8 keeps it).
bool Application::LinkSetUp() {
  debugger_.return_stack = ReturnStack{};
  return target_->LinkSetUp();
}
bool Application::ReconnectTarget() {
  debugger_.return_stack = ReturnStack{};
  return target_->ReconnectTarget();
}
// The offset is capped at kErrorLinesShown: 2 errors put the report at kInfoFirstRow + 2, 9 errors
// at kInfoFirstRow + 4.
void Application::ShowLinkReport() {
  // Below the assembler's error lines.
  target_->ShowLinkReport(kInfoFirstRow + std::min(assembler_.error_count, kErrorLinesShown));
}
void Application::StartupExchange() {
  target_->StartupExchange();
}
void Application::ShowMemoryCaption() {
  // The namespace prefix is needed: inside the class the plain name finds the member, which takes
  // no arguments.
  morva::ShowMemoryCaption(frame_, debugger_);
}
void Application::ShowSignCaption() {
  morva::ShowSignCaption(frame_, debugger_);
  ShowCycleCaption(frame_, debugger_.cycles);
}
void Application::ToggleSignedDisplay() {
  morva::ToggleSignedDisplay(frame_, debugger_);
}
void Application::ToggleMemoryPanel() {
  morva::ToggleMemoryPanel(frame_, debugger_);
}
void Application::ResetCycleCounter() {
  // The count is cleared in either layout; only the drawing depends on it.
  ResetCycles(debugger_.cycles);
  // The counter lives in the debugger screen's register panel; the plain layout has none.
  if (frame_.InAssemblerLayout()) ShowCycleCaption(frame_, debugger_.cycles);
}
bool Application::DisassemblyWindow() {
  return target_->DisassemblyWindow(assembler_);
}
void Application::EditMemory() {
  // Looks up the byte the last assembly placed at an address, or nullopt where it placed none.
  target_->EditMemory([this](uint16_t address) -> std::optional<uint8_t> {
    for (const ObjectRange& range : ObjectImageRanges(assembler_)) {
      // Comparing the offset also works at the top of memory: for a range of 2 bytes from $FFFE,
      // address $FFFF gives offset 1 and matches.
      if (address >= range.start && uint32_t{address} - range.start < range.length)
        return ObjectRangeBytes(assembler_, range)[address - range.start];
    }
    return std::nullopt;
  });
}
void Application::SetRegister() {
  target_->SetRegister();
}
void Application::FollowCursorLine(int line) {
  morva::FollowCursorLine(frame_, debugger_, line);
}
void Application::AskMemoryPanelAddress() {
  constexpr size_t kEntryLengthMax = 40;  // a label's length, with room to spare
  const auto text =
      AskNoticeLine(frame_, MessageText(Message::kAddressPrompt, frame_.language), kEntryLengthMax);
  if (!text) return;
  const AddressEntry entry = ReadAddressEntry(*text, &assembler_);
  if (!entry.address) {
    // A refused entry leaves the panel at its old address.
    ShowNotice(frame_, MessageText(entry.refusal, frame_.language));
    return;
  }
  ShowMemoryPanelAt(frame_, debugger_, *entry.address);
}
int Application::CollectMemory() {
  return target_->CollectMemory();
}
void Application::RequestMemory() {
  target_->RequestMemory();
}

void Application::DownloadAfterAssembly() {
  const int info_row = kInfoFirstRow + std::min(assembler_.error_count, kErrorLinesShown);
  if (assembler_.error_count > 0) {
    // Code from an assembly with errors is not the program the user wrote.
    if (frame_.TargetPresent())
      PutInfoLine(frame_, info_row, MessageText(Message::kErrorsNotWritten, frame_.language));
  } else {
    // The program's address ranges, lowest first; the download takes the EEPROM's part.
    std::vector<ProgramRange> ranges;
    for (const ObjectRange& range : ObjectImageRanges(assembler_))
      ranges.push_back({range.start, ObjectRangeBytes(assembler_, range)});
    // The ranges arrive in the order pass 2 wrote them, so the ascending order is established
    // here.
    std::sort(ranges.begin(), ranges.end(),
              [](const ProgramRange& a, const ProgramRange& b) { return a.address < b.address; });
    target_->DownloadAfterAssembly(ranges, info_row);
  }
  // The new listing may give the cursor's line another address.
  if (frame_.InAssemblerLayout())
    morva::FollowCursorLine(frame_, debugger_, static_cast<int>(editor_.line));
}

int Application::Step() {
  const int result = target_->Step(static_cast<int>(editor_.line));
  if (frame_.InAssemblerLayout()) ShowCycleCaption(frame_, debugger_.cycles);
  return result;
}
void Application::ResetTarget() {
  target_->ResetTarget();
  ResetCycleCounter();  // the chip starts again, and so does the count
}
int Application::StartGo(int current_line, GoKind kind, const std::vector<int>& breakpoint_lines) {
  // Only kStepOver is told apart; any other kind starts as a plain go.
  return target_->StartGo(current_line, kind == GoKind::kStepOver, breakpoint_lines);
}
int Application::PollGo() {
  // At the stop the run's cycles are counted, or the total says they are not known.
  const int result = target_->PollGo();
  // A result of 0 draws nothing, so repeated polling leaves the caption alone.
  if (result != 0 && frame_.InAssemblerLayout()) ShowCycleCaption(frame_, debugger_.cycles);
  return result;
}
void Application::StopGo() {
  target_->StopGo();
}
void Application::KeyRead() {
  target_->KeyRead();
}

void Application::RamReader() {
  // The callbacks are matched by position: drain, release, take back. They capture this object and
  // are used during the call below.
  SerialHandover serial{[this] { target_->DrainLine(); }, [this] { target_->ReleasePort(); },
                        [this] { target_->TakePortBack(); }};
  RunRamReader(frame_, runner_, serial);
}

void Application::ExternalAssembler() {
  RunExternalAssembler(frame_, runner_);
}

std::string Application::LoadRefusal(const std::string& name) {
  return morva::LoadRefusal(name);
}

void Application::RedrawPanels() {
  morva::ShowMemoryCaption(frame_, debugger_);
  morva::ShowSignCaption(frame_, debugger_);
  ShowCycleCaption(frame_, debugger_.cycles);
  // The captions are drawn even without a target, the memory contents only with one.
  if (frame_.TargetPresent()) morva::ShowMemory(frame_, debugger_);
}

LoadResult Application::LoadFile(const std::string& name) {
  LoadResult result = morva::LoadFile(frame_, editor_, name);
  // Runs after the load and whatever its result, so the emergency record follows the editor's
  // present state.
  PrepareEmergencyCopy(frame_, editor_, emergency_copy_);
  return result;
}

SaveResult Application::SaveFile(SaveMode mode) {
  SaveResult result = morva::SaveFile(frame_, editor_, mode);
  // A save can change what an emergency copy has to keep, so the record is renewed here too.
  PrepareEmergencyCopy(frame_, editor_, emergency_copy_);
  return result;
}

FileKeyResult Application::FileKeyHandler(uint16_t key_code) {
  return morva::FileKeyHandler(frame_, editor_, runner_, key_code);
}

FileKeyResult Application::FilesMenu() {
  return morva::FilesMenu(frame_, editor_, runner_);
}

void Application::HelpOnPanel(int column, int row) {
  const std::string_view topic = PanelHelpTopic(column, row);
  // An empty topic means the panel position has no help, and the viewer stays closed.
  if (!topic.empty()) HelpViewerAtTopic(frame_, editor_, help_, topic);
}
void Application::HelpViewer() {
  morva::HelpViewer(frame_, editor_, help_);
}

int Application::FindDialog(char entry_letter) {
  return morva::FindDialog(frame_, editor_, find_, entry_letter);
}

int Application::SerialDescriptor() {
  return target_->SerialDescriptor();
}

int Application::AwaitedMemoryBytes() {
  return target_->AwaitedMemoryBytes();
}

bool Application::MemoryPanelStale() {
  return target_->MemoryPanelStale();
}

}  // namespace morva
