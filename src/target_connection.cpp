#include "target_connection.h"

#include "debugger/target_step_talker.h"

namespace morva {

bool TargetConnection::LinkSetUp() {
  return morva::LinkSetUp(frame_, link_);
}

void TargetConnection::StartupExchange() {
  StartupExchangeOnTarget(frame_, debugger_, link_);
}

int TargetConnection::CollectMemory() {
  return CollectPanelMemory(frame_, debugger_, link_);
}

void TargetConnection::RequestMemory() {
  RequestPanelMemory(frame_, debugger_, link_);
}

void TargetConnection::DownloadAfterAssembly(uint16_t start, std::span<const uint8_t> image) {
  morva::DownloadAfterAssembly(frame_, link_, start, image);
}

int TargetConnection::Step(int current_line) {
  return StepOnTarget(frame_, debugger_, link_, current_line);
}

void TargetConnection::ResetTarget() {
  ResetTargetForDebugging(frame_, link_);
}

void TargetConnection::DrainLine() {
  // Until the line has been quiet for a tick, or the user presses a key.
  uint8_t byte = 0;
  while (!frame_.console.KeyWaiting() &&
         ReceiveByte(frame_, link_, frame_.com_port, byte, 1) == 0) {
  }
}

void TargetConnection::ReleasePort() {
  RemoveSerialPort(link_, frame_.com_port);
}

void TargetConnection::TakePortBack() {
  SetLineParameters(link_, frame_.com_port, 9600, 8, 0, 1);
  InstallSerialPort(frame_, link_, frame_.com_port);
  FlushPort(link_, frame_.com_port);
}

int TargetConnection::SerialDescriptor() {
  return morva::SerialDescriptor(link_, frame_.com_port);
}

}  // namespace morva
