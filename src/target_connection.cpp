#include "target_connection.h"

namespace morva {

TargetConnection::TargetConnection(Frame& frame, DebuggerState& debugger)
    : frame_(frame), debugger_(debugger) {}

TargetConnection::~TargetConnection() = default;

bool TargetConnection::LinkSetUp() {
  return false;
}
void TargetConnection::StartupExchange() {}
int TargetConnection::CollectMemory() {
  return 0;
}
void TargetConnection::RequestMemory() {}
void TargetConnection::DownloadAfterAssembly(uint16_t, std::span<const uint8_t>) {}
int TargetConnection::Step(int) {
  return 0;
}
void TargetConnection::ResetTarget() {}
void TargetConnection::DrainLine() {}
void TargetConnection::ReleasePort() {}
void TargetConnection::TakePortBack() {}
int TargetConnection::SerialDescriptor() {
  return -1;
}

}  // namespace morva
