// A directory of the fuzzing process's own for the files a target writes: in memory
// (/dev/shm, else /tmp), or under MORVA_FUZZ_FILES when that names a directory, and
// removed with everything in it when the process ends normally. A run that stops on a
// finding leaves it, with the files of the failing input in it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace morva::fuzzing {

class RunDirectory {
 public:
  // `name` tells the targets' directories apart: /dev/shm/morva-NAME-fuzz-XXXXXX.
  explicit RunDirectory(const char* name) {
    const char* parent = std::getenv("MORVA_FUZZ_FILES");
    const bool given = parent != nullptr && *parent != '\0';
    for (const char* place : {given ? parent : "/dev/shm", given ? parent : "/tmp"}) {
      std::string path = std::string(place) + "/morva-" + name + "-fuzz-XXXXXX";
      if (mkdtemp(path.data()) != nullptr) {
        path_ = path + "/";
        return;
      }
    }
    __builtin_trap();  // nowhere to write the files: the target cannot run
  }
  ~RunDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;

  // The directory's path with a trailing "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace morva::fuzzing
