// Included files: the cache in the WorkArea, its limits and the include stack.
#include <filesystem>
#include <fstream>

#include "assembler_fixture.h"

namespace morva {
namespace {

namespace fs = std::filesystem;

// Assembles small sources that include files from a temporary directory, and checks the image, the
// error list and the raw bytes of the include cache. The fixture creates the directory and names
// it as the include directory, so a test has to write its includes before it calls Assemble. The
// cache outlives one assembly and is emptied only on request, which several expectations rest on.
class IncludeTest : public AssemblerTest {
 protected:
  IncludeTest() {
    directory_ =
        fs::temp_directory_path() /
        ("morva_include_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_);
    state_.include_directory = directory_.string() + "/";
  }
  ~IncludeTest() override { fs::remove_all(directory_); }

  void WriteInclude(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name, std::ios::binary) << text;
  }

  fs::path directory_;
};

TEST_F(IncludeTest, included_file_is_read_from_disk_once_until_the_cache_is_cleared) {
  WriteInclude("a.inc", " NOP\n");
  const std::string source = " ORG $B600\n$a.inc\n LIB a.inc\n";
  Assemble(source);
  EXPECT_EQ(ImageHex(), "01 01");
  WriteInclude("a.inc", " INX\n");
  // The file now holds INX, yet the image stays NOP: the text comes from the cache until it is
  // marked uninitialised.
  Assemble(source);
  EXPECT_EQ(ImageHex(), "01 01");
  MarkIncludeCacheUninitialised(state_);
  Assemble(source);
  EXPECT_EQ(ImageHex(), "08 08");
}

TEST_F(IncludeTest, cache_entry_holds_the_trimmed_text_and_one_line_feed) {
  WriteInclude("b.inc", " NOP\r\n\r\n  \x1A");
  Assemble("$b.inc\n");
  const uint8_t* cache = frame_.work_area.IncludeCache();
  EXPECT_EQ(cache[0], 1);
  const uint8_t* entry = cache + kIncludeCacheEntriesOffset;
  // The entry starts with the text length, low byte first: a blank, NOP and one line feed make 5.
  // The name follows at offset 8 and the text at offset 32.
  EXPECT_EQ(entry[0] | (entry[1] << 8), 5);
  EXPECT_STREQ(reinterpret_cast<const char*>(entry + 8), "b.inc");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + 32), 5), " NOP\n");
}

TEST_F(IncludeTest, errors_inside_an_include_carry_its_line_and_name) {
  WriteInclude("bad.inc", "* fine\n TEST\n");
  Assemble(" ORG $B600\n$bad.inc\n TEST\n");
  EXPECT_EQ(Errors(), "2:6@bad.inc 3:6");
}

TEST_F(IncludeTest, missing_include_is_error_1_and_leaves_the_cache_unchanged) {
  Assemble("$nothere.inc\n");
  EXPECT_EQ(Errors(), "1:1");
  EXPECT_EQ(frame_.work_area.IncludeCache()[0], 0);
  EXPECT_EQ(state_.include_next_free, kIncludeCacheEntriesOffset);
}

TEST_F(IncludeTest, nesting_is_limited_to_ten_levels) {
  for (int level = 1; level <= 11; ++level)
    WriteInclude("n" + std::to_string(level) + ".inc",
                 " LIB n" + std::to_string(level + 1) + ".inc\n");
  WriteInclude("n12.inc", " NOP\n");
  Assemble("$n1.inc\n");
  EXPECT_EQ(Errors(), "1:33@n10.inc");
}

TEST_F(IncludeTest, include_that_does_not_fit_the_cache_is_refused) {
  WriteInclude("big.inc", std::string(6000, '*') + "\n");
  WriteInclude("big2.inc", std::string(6000, '*') + "\n");
  Assemble("$big.inc\n$big2.inc\n");
  EXPECT_EQ(Errors(), "2:34");
  EXPECT_EQ(frame_.work_area.IncludeCache()[0], 1);
}

TEST_F(IncludeTest, line_numbers_resume_after_the_include_line) {
  WriteInclude("c.inc", " NOP\n NOP\n NOP\n");
  Assemble(" ORG $B600\n$c.inc\n TEST\n");
  EXPECT_EQ(Errors(), "3:6");
}

}  // namespace
}  // namespace morva
