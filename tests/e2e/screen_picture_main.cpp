// screen_picture: draws docs/morva-screen.svg anew from the running program.
//   build/tests/e2e/screen_picture [OUTPUT.svg]     (default: docs/morva-screen.svg)
// Needs the built morva and hc11sim (MORVA_BUILD_DIR, else the build tree it lies in).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "screen_picture.h"

int main(int argc, char** argv) {
  if (std::getenv("MORVA_BUILD_DIR") == nullptr) {
    const std::filesystem::path build =
        std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / "..";
    setenv("MORVA_BUILD_DIR", build.c_str(), 1);
  }
  const std::string output =
      argc > 1 ? argv[1] : std::string(MORVA_SOURCE_DIR) + "/docs/morva-screen.svg";
  std::string error;
  const std::string svg = morva::testing::CaptureCounterScreen(MORVA_SOURCE_DIR, error);
  if (svg.empty()) {
    std::fprintf(stderr, "screen_picture: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(output, std::ios::binary) << svg;
  std::printf("%s\n", output.c_str());
  return 0;
}
