/*
 * Walks a directory and keeps the names that fit a DOS pattern and belong to regular files. The
 * DOS rules for extensions are applied first, by shortening the pattern. What remains goes to a
 * plain wildcard matcher.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

namespace morva {
namespace {

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Wildcard match with backtracking to the last '*' (linear in practice).
bool MatchesWildcards(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || (pattern[p] != '*' && SameLetter(pattern[p], name[n])))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching restarts behind it: for "AAB" and
      // "*AB" the first try fails at the second A, the retry from there succeeds.
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  // On DOS an extension of "*" also matches no extension: "*.*" is every file.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return MatchesWildcards(name, pattern.substr(0, pattern.size() - 2));
  }
  if (!pattern.empty() && pattern.back() == '.') {
    // Without this test "*." would shrink to "*" and accept names that have an extension.
    if (name.find('.') != std::string_view::npos) return false;
    pattern.remove_suffix(1);
  }
  return MatchesWildcards(name, pattern);
}

std::vector<std::string> ListMatchingFiles(const std::string& directory, std::string_view pattern) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (!MatchesDosPattern(name, pattern)) continue;
    // Symbolic links count by what they point to.
    struct stat info {};
    // Flag 0 follows links, so a dangling one fails here and is left out.
    if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    // The name is copied because the next readdir may overwrite the entry.
    names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace morva
