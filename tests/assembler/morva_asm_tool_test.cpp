// morva-asm, the command-line assembler, run as a program: S19 records, listing file,
// errors on stderr and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs the morva-asm program through a shell in a temporary directory of its own and judges it
// only by what it leaves behind: exit status, stdout, stderr and output files. A test writes its
// sources, calls Run or RunShell, and then reads the results. Both streams go to files in that
// directory, which the next run overwrites, so ToolRun keeps copies of them. In these tests status
// 0 means success, 1 errors in the source, and 2 a usage error or a file that cannot be read or
// written.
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
    // The process number and the test name keep directories apart when tests run in parallel.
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
    return RunShell("MORVA_LANG=" + language + " " + tool_.string() + " " + arguments);
  }
  // Runs a shell command from the test directory, its last output and errors kept.
  ToolRun RunShell(const std::string& shell_command) {
    // The redirections bind to the last command only. A shell_command that chains several has to
    // redirect the earlier ones itself if their output matters.
    const std::string command =
        "cd " + directory_.string() + " && " + shell_command + " 2>stderr.txt >stdout.txt";
    ToolRun run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. A run ended by a signal gives -1,
    // which no test expects, so a crash cannot pass for an ordinary failure.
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
  // Seven lines of ten bytes give 70 bytes, more than two records of at most 32 data bytes can
  // hold, so the addresses of following records are tested too.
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
    // The shortest record has ten characters: two for the type, two for the count, four for the
    // address and two for the checksum.
    ASSERT_GE(record.size(), 10u);
    std::vector<unsigned> bytes;
    for (size_t at = 2; at + 1 < record.size(); at += 2)
      bytes.push_back(std::stoul(record.substr(at, 2), nullptr, 16));
    // The count byte covers everything after itself: address, data and checksum.
    ASSERT_EQ(bytes[0], bytes.size() - 1) << record;
    unsigned sum = 0;
    for (unsigned byte : bytes) sum += byte;
    // The checksum is the one's complement of the sum of the other bytes, so adding it gives $FF
    // in the low byte. For S104B60008 the bytes 04, B6, 00 and 08 add up to $C2, and the checksum
    // is $3D.
    EXPECT_EQ(sum & 0xFF, 0xFFu) << "checksum of " << record;
    const unsigned address = bytes[1] * 256 + bytes[2];
    if (record.substr(0, 2) == "S9") {
      saw_end = true;
      EXPECT_EQ(address, 0xB600u);
      continue;
    }
    ASSERT_EQ(record.substr(0, 2), "S1");
    EXPECT_EQ(address, expected_address);
    // The four bytes taken off are the count, the two address bytes and the checksum; the rest is
    // data.
    EXPECT_LE(bytes.size() - 4, 32u);
    for (size_t i = 3; i + 1 < bytes.size(); ++i) data += static_cast<char>(bytes[i]);
    // Each record has to start where the data of the one before ended, so a gap or an overlap
    // fails at the next record.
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
  // Four lines for the four of prog.ass: the text of regs.inc is not listed, only the line that
  // includes it.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(25, ' ') + "$regs.inc");
  // The source text starts at column 25 here as well: 9 characters of code, 15 blanks and one
  // more, then the line's own leading blank.
  EXPECT_EQ(lines[2], "B600 8601" + std::string(15, ' ') + "  LDAA #VALUE");
  EXPECT_EQ(lines[3], std::string(25, ' ') + "* done");
}

TEST_F(MorvaAsmTool, errors_go_to_stderr_with_file_and_line_and_fail) {
  Write("src/bad.inc", " NOP\n FOO\n");
  Write("src/prog.ass", " ORG $B600\n TEST\n$bad.inc\n LDAA $100,X\n");
  const ToolRun run = Run("-o out.s19 src/prog.ass");
  EXPECT_EQ(run.status, 1);
  // The errors come in the order in which the lines are read, with the include's error between
  // those of the main source. The include is named with the directory of the source that includes
  // it.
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
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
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

// Returns the memory an S19 text describes: address and byte of every data byte.
std::map<unsigned, unsigned> LoadS19(const std::string& text) {
  // Keyed by address, the map does not depend on how a tool splits its data into records or orders
  // them, so the output of two tools can be compared directly.
  std::map<unsigned, unsigned> memory;
  std::istringstream records(text);
  for (std::string record; std::getline(records, record);) {
    if (record.size() < 10 || record.substr(0, 2) != "S1") continue;
    // The count includes two address bytes and the checksum, hence 3 less for the data. A count of
    // 04 leaves one data byte.
    const unsigned count = std::stoul(record.substr(2, 2), nullptr, 16) - 3;
    const unsigned address = std::stoul(record.substr(4, 4), nullptr, 16);
    for (unsigned i = 0; i < count; ++i)
      memory[address + i] = std::stoul(record.substr(8 + 2 * i, 2), nullptr, 16);
  }
  return memory;
}

TEST_F(MorvaAsmTool, a_sparse_program_gives_the_memory_that_m68hc11_as_and_ld_give) {
  // Code in the EEPROM and its reset vector: each range its own S1 records.
  Write("prog.ass", " ORG $B600\nSTART LDAA #1\n STAA $1040\n BRA START\n ORG $FFFE\n FDB START\n");
  const ToolRun run = Run("-o morva.s19 -b morva.bin prog.ass");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::map<unsigned, unsigned> morva = LoadS19(Read("morva.s19"));
  // LDAA #1 takes 2 bytes, STAA $1040 takes 3, BRA 2 and the vector 2, which makes 9. Bytes in the
  // gap would raise the number.
  EXPECT_EQ(morva.size(), 9u);
  // The binary runs from the lowest to the highest address with $FF in the gap.
  const std::string binary = Read("morva.bin");
  ASSERT_EQ(binary.size(), 0x10000u - 0xB600);
  // The code fills offsets 0 to 6, so offset 7 is the first byte of the gap.
  EXPECT_EQ(static_cast<uint8_t>(binary[7]), 0xFF);
  // The vector at $FFFE holds START, $B600, with its high byte first.
  EXPECT_EQ(static_cast<uint8_t>(binary[binary.size() - 2]), 0xB6);
  // The checks above need no other tool and have already run when the comparison is skipped here.
  if (std::system("command -v m68hc11-ld >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "m68hc11-as and m68hc11-ld are not installed";
  Write("prog.s",
        " .sect .eeprom,\"ax\"\nstart: ldaa #1\n staa 0x1040\n bra start\n"
        " .sect .vector,\"a\"\n .word start\n");
  const ToolRun gnu = RunShell(
      "m68hc11-as -S --strict-direct-mode prog.s -o prog.o 2>/dev/null && "
      "m68hc11-ld -e 0 --section-start=.eeprom=0xB600 --section-start=.vector=0xFFFE "
      "-o prog.elf prog.o && m68hc11-objcopy -O srec prog.elf gnu.s19");
  ASSERT_EQ(gnu.status, 0) << gnu.errors;
  EXPECT_EQ(morva, LoadS19(Read("gnu.s19")));
}

TEST_F(MorvaAsmTool, listing_lines_are_split_as_the_assembler_reads_them) {
  // A line of more than 256 characters from where the statement ends goes on as a
  // line of its own, which the listing shows beside its own bytes.
  const std::string comment(255, 'c');
  Write("prog.ass", " ORG $B600\n NOP " + comment + " INX\n DEX\n");
  const ToolRun run = Run("-l out.lst prog.ass");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::istringstream listing(Read("out.lst"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(listing, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  // The address and one code byte take 7 characters, so 17 blanks and one more lead to column 25.
  EXPECT_EQ(lines[1], "B600 01" + std::string(17, ' ') + "  NOP " + comment);
  EXPECT_EQ(lines[2], "B601 08" + std::string(17, ' ') + "  INX");
  EXPECT_EQ(lines[3], "B602 09" + std::string(17, ' ') + "  DEX");
}

TEST_F(MorvaAsmTool, line_numbers_go_past_65535) {
  Write("prog.ass", std::string(65542, '\n') + " FOO\n");
  const ToolRun run = Run("prog.ass");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "prog.ass:65543: Z:6 mnemonic not found\n");
}

TEST_F(MorvaAsmTool, a_source_or_include_that_is_no_regular_file_is_refused_unread) {
  ASSERT_EQ(::mkfifo((directory_ / "fifo").c_str(), 0600), 0);
  // Neither open waits for a writer.
  const ToolRun source = Run("fifo");
  EXPECT_EQ(source.status, 2);
  EXPECT_NE(source.errors.find("not a regular file"), std::string::npos) << source.errors;
  // The FIFO has no writer and /dev/zero has no end, so reading either one would hang the run. As
  // includes they are errors on their lines and give status 1; as the main source they give status
  // 2.
  Write("prog.ass", " ORG $B600\n$fifo\n$/dev/zero\n NOP\n");
  const ToolRun include = Run("prog.ass");
  EXPECT_EQ(include.status, 1);
  EXPECT_EQ(include.errors,
            "prog.ass:2: Z:1 kann den File nicht \xC3\xB6"
            "ffnen\n"
            "prog.ass:3: Z:1 kann den File nicht \xC3\xB6"
            "ffnen\n");
  const ToolRun device = Run("/dev/zero");
  EXPECT_EQ(device.status, 2);
}

TEST_F(MorvaAsmTool, outputs_are_replaced_whole_and_removed_when_the_source_has_errors) {
  Write("prog.ass", " ORG $B600\n NOP\n");
  ASSERT_EQ(Run("-o out.s19 -b out.bin -l out.lst prog.ass").status, 0);
  ::chmod((directory_ / "out.s19").c_str(), 0640);
  Write("prog.ass", " ORG $B600\n INX\n");
  // Only the S19 is written again. The out.bin and out.lst of the first run stay, and the failing
  // run at the end has to remove them.
  ASSERT_EQ(Run("-o out.s19 prog.ass").status, 0);
  // One data byte, 08 for INX, at $B600: the new contents have replaced the NOP.
  EXPECT_NE(Read("out.s19").find("S104B60008"), std::string::npos);
  // The mode of the file it replaced stays; no temporary is left behind.
  EXPECT_EQ(fs::status(directory_ / "out.s19").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const auto& entry : fs::directory_iterator(directory_))
    EXPECT_EQ(entry.path().filename().string().find(".morva-asm"), std::string::npos);
  // An output that is no regular file is written into, never replaced.
  EXPECT_EQ(Run("-o /dev/null prog.ass").status, 0);
  // Replacing the path by a renamed temporary would have turned the device into a regular file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A run with errors leaves none of the earlier outputs behind.
  Write("prog.ass", " ORG $B600\n FOO\n");
  // The outputs to remove are those named on the command line, so all three options are given
  // again.
  EXPECT_EQ(Run("-o out.s19 -b out.bin -l out.lst prog.ass").status, 1);
  EXPECT_FALSE(fs::exists(directory_ / "out.s19"));
  EXPECT_FALSE(fs::exists(directory_ / "out.bin"));
  EXPECT_FALSE(fs::exists(directory_ / "out.lst"));
}

TEST_F(MorvaAsmTool, an_output_beyond_the_file_size_limit_is_an_error_not_a_partial_file) {
  std::string source = " ORG $1000\n";
  for (int line = 0; line < 100; ++line) source += " FCB 1,2,3,4,5,6,7,8,9,10\n";
  Write("prog.ass", source);
  // A first run writes out.s19; the second may write one block of 512 bytes, and the
  // S19 needs more.
  const ToolRun run = Run("-o out.s19 prog.ass 2>stderr.txt; ulimit -f 1; " + tool_.string() +
                          " -o out.s19 prog.ass");
  // The source itself is correct; status 2 comes from the write that failed. The 1000 data bytes
  // need 2000 hexadecimal digits in the S19, well over the 512 bytes allowed.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("cannot write out.s19"), std::string::npos) << run.errors;
  // The file from the first run is gone as well, so an old result cannot be taken for that of the
  // failed run.
  EXPECT_FALSE(fs::exists(directory_ / "out.s19"));
  for (const auto& entry : fs::directory_iterator(directory_))
    EXPECT_EQ(entry.path().filename().string().find(".morva-asm"), std::string::npos);
}

}  // namespace
