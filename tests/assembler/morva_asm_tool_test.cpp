// morva-asm, the command-line assembler, run as a program: S19 records, listing file,
// errors on stderr and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status{-1};
  std::string errors;
  std::string output;
};

class MorvaAsmTool : public ::testing::Test {
 protected:
  MorvaAsmTool() {
    // The build directory comes from the test runner, or else from where this test
    // program lies (BUILD/tests/assembler).
    const char* build = std::getenv("MORVA_BUILD_DIR");
    const fs::path build_directory =
        build != nullptr ? fs::path(build)
                         : fs::canonical("/proc/self/exe").parent_path() / ".." / "..";
    tool_ = fs::absolute(build_directory / "tools" / "morva-asm");
    directory_ = fs::temp_directory_path() /
                 ("morva_asm_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_ / "src");
  }
  ~MorvaAsmTool() override { fs::remove_all(directory_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream file(directory_ / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Runs the tool from the test directory with `arguments`, its texts in `language`
  // (the original German ones unless a test asks for English).
  ToolRun Run(const std::string& arguments, const std::string& language = "de") {
    const std::string command = "cd " + directory_.string() + " && MORVA_LANG=" + language + " " +
                                tool_.string() + " " + arguments + " 2>stderr.txt >stdout.txt";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = Read("stderr.txt");
    run.output = Read("stdout.txt");
    return run;
  }

  fs::path tool_;
  fs::path directory_;
};

TEST_F(MorvaAsmTool, writes_s19_records_with_checksums_and_a_binary) {
  ASSERT_TRUE(fs::exists(tool_)) << tool_;
  std::string source = " ORG $B600\r\n";
  for (int line = 0; line < 7; ++line) source += " FCB 1,2,3,4,5,6,7,8,9,10\r\n";
  Write("src/prog.ass", source);
  const ToolRun run = Run("-o out.s19 -b out.bin src/prog.ass");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::string binary = Read("out.bin");
  ASSERT_EQ(binary.size(), 70u);

  std::istringstream records(Read("out.s19"));
  std::string record;
  std::string data;
  unsigned expected_address = 0xB600;
  bool saw_end = false;
  while (std::getline(records, record)) {
    ASSERT_FALSE(saw_end) << "record after S9";
    ASSERT_GE(record.size(), 10u);
    std::vector<unsigned> bytes;
    for (size_t at = 2; at + 1 < record.size(); at += 2)
      bytes.push_back(std::stoul(record.substr(at, 2), nullptr, 16));
    ASSERT_EQ(bytes[0], bytes.size() - 1) << record;
    unsigned sum = 0;
    for (unsigned byte : bytes) sum += byte;
    EXPECT_EQ(sum & 0xFF, 0xFFu) << "checksum of " << record;
    const unsigned address = bytes[1] * 256 + bytes[2];
    if (record.substr(0, 2) == "S9") {
      saw_end = true;
      EXPECT_EQ(address, 0xB600u);
      continue;
    }
    ASSERT_EQ(record.substr(0, 2), "S1");
    EXPECT_EQ(address, expected_address);
    EXPECT_LE(bytes.size() - 4, 32u);
    for (size_t i = 3; i + 1 < bytes.size(); ++i) data += static_cast<char>(bytes[i]);
    expected_address += static_cast<unsigned>(bytes.size() - 4);
  }
  EXPECT_TRUE(saw_end);
  EXPECT_EQ(data, binary);
}

TEST_F(MorvaAsmTool, listing_shows_each_source_line_beside_its_code) {
  Write("src/regs.inc", "VALUE EQU 1\n");
  Write("src/prog.ass", "$regs.inc\n ORG $B600\n LDAA #VALUE\n* done\n");
  const ToolRun run = Run("-l out.lst src/prog.ass");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::istringstream listing(Read("out.lst"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(listing, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(25, ' ') + "$regs.inc");
  EXPECT_EQ(lines[2], "B600 8601" + std::string(15, ' ') + "  LDAA #VALUE");
  EXPECT_EQ(lines[3], std::string(25, ' ') + "* done");
}

TEST_F(MorvaAsmTool, errors_go_to_stderr_with_file_and_line_and_fail) {
  Write("src/bad.inc", " NOP\n FOO\n");
  Write("src/prog.ass", " ORG $B600\n TEST\n$bad.inc\n LDAA $100,X\n");
  const ToolRun run = Run("-o out.s19 src/prog.ass");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "src/prog.ass:2: Z:6 mnemonic not found\n"
            "src/bad.inc:2: Z:6 mnemonic not found\n"
            "src/prog.ass:4: Z:17 Ind. Adressierung (offsX) unkorrekt\n");
  EXPECT_FALSE(fs::exists(directory_ / "out.s19"));
}

TEST_F(MorvaAsmTool, errors_in_english_when_the_language_is_english) {
  Write("src/prog.ass", " ORG $B600\n TEST\n LDAA $100,X\n");
  const ToolRun run = Run("src/prog.ass", "en");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "src/prog.ass:2: Z:6 mnemonic not found\n"
            "src/prog.ass:3: Z:17 bad indexed operand\n");
}

TEST_F(MorvaAsmTool, help_and_version_go_to_stdout_with_status_0) {
  const ToolRun help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: morva-asm ", 0), 0u) << help.output;
  EXPECT_EQ(help.errors, "");
  const ToolRun version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("morva-asm ") + MORVA_VERSION + "\n");
}

TEST_F(MorvaAsmTool, usage_and_unreadable_source_exit_with_2) {
  EXPECT_EQ(Run("").status, 2);
  EXPECT_EQ(Run("-o").status, 2);
  EXPECT_EQ(Run("-x prog.ass").status, 2);
  const ToolRun missing = Run("nothere.ass");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.errors.find("nothere.ass"), std::string::npos);
}

}  // namespace
