// Finding files as DOS did: wildcard patterns matched without regard to case, among
// the regular files of a directory, in the directory's own order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morva {

// True when `name` matches the DOS pattern: '*' stands for any run of characters
// (also none), '?' for exactly one, letters match in either case. As on DOS, a pattern
// that ends in a dot ("*.", "NOTES.") matches only names without an extension, and
// an extension of "*" also matches none ("*.*" matches every name).
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// The names of the regular files in `directory` that match `pattern`, in directory
// order, spelled as on disk and at full length; hidden (dot) files are left out.
// Empty when the directory cannot be read.
std::vector<std::string> ListMatchingFiles(const std::string& directory, std::string_view pattern);

}  // namespace morva
