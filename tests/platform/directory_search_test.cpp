// DOS wildcard patterns and the listing of matching regular files.
#include "platform/directory_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "temporary_directory.h"

namespace morva {
namespace {

struct PatternCase {
  const char* name;
  const char* pattern;
  bool matches;
};

// The extension begins at the last dot, so "a.b.ass" fits "*.ass" and "x.ass.bak" does not, and it
// must fit whole: "x.as" fails. A '?' stands for exactly one character, hence "b.ct" fails
// "?b.ct". A pattern ending in a dot asks for a name without extension.
TEST(MatchesDosPattern, WildcardsAndCaseAsOnDos) {
  const PatternCase cases[] = {
      {"x.ass", "*.ass", true},
      {"X.ASS", "*.ass", true},
      {"prog.Ass", "*.ASS", true},
      {"x.asm", "*.ass", false},
      {"x.ass.bak", "*.ass", false},
      {"a.b.ass", "*.ass", true},
      {"x.as", "*.ass", false},
      {"x.ass", "*.as", false},
      {"main.c", "*.C", true},
      {"main.cpp", "*.C", false},
      {"list.lst", "*.LST", true},
      {"counter.ct", "*.ct", true},
      {"ab.ct", "?b.CT", true},
      {"b.ct", "?b.ct", false},
      {"anything", "*", true},
      {"x.y", "*.*", true},
      {"README", "*.", true},
      {"readme.txt", "*.", false},
      {"NOTES", "notes.", true},
      {"", "*", true},
      {"long_file_name_here.ass", "*.ass", true},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches);
  }
}

TEST(ListMatchingFiles, RegularFilesOnlyWithoutDotFilesNamesAsOnDisk) {
  testing::TemporaryDirectory dir;
  dir.Write("First.ASS", "a");
  dir.Write("second.ass", "b");
  dir.Write(".hidden.ass", "c");
  dir.Write("other.txt", "d");
  dir.Write("a_rather_long_source_name.ass", "e");
  // The folder's name fits the pattern, so only the check of its type can keep it out.
  mkdir(dir.File("folder.ass").c_str(), 0755);
  // Links are judged by their target: the one to second.ass counts as a regular file and is listed
  // under its own name, the dangling one is dropped.
  ASSERT_EQ(symlink("second.ass", dir.File("link.ass").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", dir.File("dangling.ass").c_str()), 0);

  std::vector<std::string> names = ListMatchingFiles(dir.path(), "*.ass");
  // A directory has no fixed order. Sorting goes by byte value, which puts the capital F before
  // the small a.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"First.ASS", "a_rather_long_source_name.ass",
                                             "link.ass", "second.ass"}));
}

TEST(ListMatchingFiles, MissingDirectoryGivesNothing) {
  // A missing directory gives an empty list and no exception, so a caller cannot tell it from a
  // directory without matches.
  EXPECT_TRUE(ListMatchingFiles("/nonexistent/morva", "*").empty());
}

}  // namespace
}  // namespace morva
