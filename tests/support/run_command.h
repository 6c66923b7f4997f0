// Running a shell command from a test and collecting what it prints.
#pragma once

#include <cstdio>
#include <string>

namespace morva::testing {

// Returns the standard output of a shell command, or "" when it cannot run.
inline std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  return output;
}

}  // namespace morva::testing
