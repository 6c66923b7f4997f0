// hc11sim: a 68HC11 board on a pseudo-terminal, or a headless runner for S19 programs.
#include <cstdio>
#include <cstring>
#include <string>

#include "options.h"
#include "session.h"

// Parses the command line and runs the pty board or the headless run; returns its status.
int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("hc11sim %s\n", MORVA_VERSION);
    return 0;
  }
  morva::sim::SimOptions options;
  std::string error;
  bool help = false;
  if (!morva::sim::ParseOptions(argc, argv, options, error, help)) {
    if (help) {
      std::fputs(morva::sim::kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "hc11sim: %s\n%s", error.c_str(), morva::sim::kUsage);
    return 2;
  }
  return options.run_path.empty() ? morva::sim::RunPtySession(options)
                                  : morva::sim::RunProgram(options);
}
