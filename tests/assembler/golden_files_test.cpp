// Golden files: every NAME.ass under golden/ (and golden/errors/) is assembled and the
// result, image, errors and listing are compared with NAME.expected beside it.
// MORVA_UPDATE_GOLDEN=1 rewrites the expected files (review them before committing).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "assembler_fixture.h"

namespace morva {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class GoldenFiles : public AssemblerTest {
 protected:
  // Returns the description of an assembly that the expected files hold.
  std::string Describe(int result) {
    std::ostringstream text;
    text << "result: " << result << "\n";
    char start[8];
    std::snprintf(start, sizeof start, "%04X", ObjectImageStart(state_));
    text << "start: " << start << "\n";
    // The bytes of each address range, sixteen to a row behind the row's address.
    text << "image:";
    for (const ObjectRange& range : ObjectImageRanges(state_)) {
      const std::span<const uint8_t> bytes = ObjectRangeBytes(state_, range);
      for (size_t at = 0; at < bytes.size(); ++at) {
        char item[8];
        if (at % 16 == 0) {
          std::snprintf(item, sizeof item, "%04X:", static_cast<unsigned>(range.start + at));
          text << "\n  " << item;
        }
        std::snprintf(item, sizeof item, " %02X", bytes[at]);
        text << item;
      }
    }
    // Each error as the INFO box would show it, with the file it belongs to.
    text << "\nerrors:\n";
    for (const AssemblerError& error : state_.errors)
      text << "  " << (error.file.empty() ? "" : error.file + " ") << "Z:" << error.line << " "
           << ErrorTextUtf8(error.number) << " (" << static_cast<int>(error.number) << ")\n";
    // Without pass 2 there is no listing to show.
    if (state_.last_pass != 2) return text.str();
    text << "listing:\n";
    for (const std::string& line : ListingLines()) text << "|" << line << "\n";
    return text.str();
  }

  void CheckFolder(const fs::path& folder) {
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".ass") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    ASSERT_FALSE(sources.empty()) << folder;
    const bool update = std::getenv("MORVA_UPDATE_GOLDEN") != nullptr;
    for (const fs::path& source_path : sources) {
      // Every source starts from a fresh assembler and WorkArea, its folder as directory.
      state_ = AssemblerState{};
      frame_.work_area = WorkArea{};
      state_.include_directory = folder.string() + "/";
      const std::string source = ReadText(source_path);
      const std::string description = Describe(Assemble(source));
      fs::path expected_path = source_path;
      expected_path.replace_extension(".expected");
      if (update) {
        std::ofstream(expected_path, std::ios::binary) << description;
        continue;
      }
      EXPECT_EQ(description, ReadText(expected_path)) << source_path;
    }
  }
};

const fs::path kGoldenFolder = fs::path(MORVA_ASSEMBLER_TEST_DIR) / "golden";

TEST_F(GoldenFiles, sources_give_their_expected_listing_and_bytes) {
  CheckFolder(kGoldenFolder);
}

TEST_F(GoldenFiles, error_cases_give_their_expected_errors) {
  CheckFolder(kGoldenFolder / "errors");
}

}  // namespace
}  // namespace morva
