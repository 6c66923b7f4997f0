// Start-up: buffers and work area laid out, the argument's port or pattern, the file
// detection in the current directory and the browser on a blue screen.
#include "frame/start_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frame/frame_fixture.h"
#include "frame/key_codes.h"

namespace morva {
namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, removed afterwards.
class TempDirectory {
 public:
  TempDirectory() {
    // mkdtemp replaces the six X's in place, so it needs a writable, zero-terminated buffer and
    // not a constant string.
    std::string pattern = (fs::temp_directory_path() / "morva-start-up-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  // Removes the directory with its contents, so tests need not delete the files they add.
  ~TempDirectory() { fs::remove_all(path_); }
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // start-up looks at the directory.
  void AddFile(const std::string& name) { std::ofstream(fs::path(path_) / name) << "x\r\n"; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The callback passed to StartUp stands in for the browser. It records the state at the moment of
// opening, and a test that expects no browser checks that browser_key is still empty.
class StartUpTest : public ::testing::Test, protected FrameFixture {
 protected:
  // Runs start-up with the arguments; records whether and how the browser was opened.
  void Start(std::vector<std::string> arguments) {
    StartUpOptions options;
    options.arguments = std::move(arguments);
    options.directory = directory.path();
    options.program_path = "/opt/morva/bin/";
    StartUp(frame, options, [&](uint16_t key_code) {
      browser_key = key_code;
      // Copied here because the test is about the pattern the browser sees when it opens, not what
      // the frame holds afterwards.
      browser_pattern = frame.browser_pattern;
      browser_screen = console.Video().At(40, 12);
      // Imitates a choice by writing the file name into the frame; without a choice the name found
      // by start-up stays.
      if (chosen_in_browser) frame.current_file_name = *chosen_in_browser;
      return chosen_in_browser ? kRestart : 0;
    });
  }
  static constexpr int kRestart = 99;

  TempDirectory directory;
  std::optional<std::string> chosen_in_browser;
  // Optional, so that "never opened" is distinct from any key code.
  std::optional<uint16_t> browser_key;
  std::string browser_pattern;
  uint16_t browser_screen{0};
};

TEST_F(StartUpTest, NoArgumentAndNoFilesOpensTheBrowserWithDotC) {
  // A file with an unrelated extension must count as no file at all.
  directory.AddFile("notes.txt");
  Start({});
  ASSERT_TRUE(browser_key.has_value());
  EXPECT_EQ(*browser_key, key::kShiftF3);
  EXPECT_EQ(browser_pattern, "*.C");
  EXPECT_EQ(browser_screen, MakeCell(' ', 0x1F));
  EXPECT_EQ(frame.text_attribute, 0x1F);
  EXPECT_EQ(frame.current_file_name, "");
  // Without an argument the port is 1, the same value that COM2 gives.
  EXPECT_EQ(frame.com_port, 1);
  EXPECT_EQ(frame.program_path, "/opt/morva/bin/");
}

TEST_F(StartUpTest, AssemblerSourceBecomesTheFileAndTheBrowserOffersAss) {
  directory.AddFile("counter.ass");
  Start({});
  EXPECT_EQ(frame.current_file_name, "counter.ass");
  EXPECT_EQ(browser_pattern, "*.ASS");
  ASSERT_TRUE(browser_key.has_value());
}

TEST_F(StartUpTest, FileChosenInTheBrowserReplacesTheDetectedOne) {
  directory.AddFile("counter.ass");
  // The callback runs after the detection, so the name set there replaces counter.ass.
  chosen_in_browser = "table.ass";
  Start({});
  EXPECT_EQ(frame.current_file_name, "table.ass");
}

TEST_F(StartUpTest, CtFileIsOpenedAtOnceWithoutTheBrowser) {
  directory.AddFile("counter.ass");
  directory.AddFile("plan.ct");
  // Starting from the assembler layout proves that opening the .ct file switches away from it. The
  // .ass file beside it must not win.
  frame.layout = Layout::kAssembler;
  Start({});
  EXPECT_FALSE(browser_key.has_value());
  EXPECT_EQ(frame.current_file_name, "plan.ct");
  EXPECT_FALSE(frame.InAssemblerLayout());
}

TEST_F(StartUpTest, UpperCaseExtensionsAreFoundToo) {
  directory.AddFile("COUNTER.ASS");
  Start({});
  EXPECT_EQ(frame.current_file_name, "COUNTER.ASS");
}

TEST_F(StartUpTest, PortArgumentsInAnyCaseKeepTheFileDetection) {
  struct Case {
    const char* argument;
    uint8_t com_port;
  };
  // The stored port counts from zero: COM1 gives 0 and COM2 gives 1.
  const Case cases[] = {{"com1", 0}, {"COM1", 0}, {"Com1", 0}, {"com2", 1}, {"COM2", 1}};
  directory.AddFile("plan.ct");
  for (const Case& c : cases) {
    // 7 is neither expected value, so a port that start-up fails to set is noticed. The frame is
    // shared by all cases, hence the resets before each one.
    frame.com_port = 7;
    frame.current_file_name.clear();
    browser_key.reset();
    Start({c.argument});
    EXPECT_EQ(frame.com_port, c.com_port) << c.argument;
    EXPECT_EQ(frame.current_file_name, "plan.ct") << c.argument;
    EXPECT_FALSE(browser_key.has_value()) << c.argument;
  }
}

TEST_F(StartUpTest, OtherArgumentsBecomeTheBrowserPatternWithoutFileDetection) {
  struct Case {
    const char* argument;
    const char* pattern;
  };
  // The pattern takes at most three characters in upper case, so "asmfile" gives *.ASM. "com3" is
  // not a port argument and is cut to *.COM in the same way.
  const Case cases[] = {
      {"lst", "*.LST"}, {"asmfile", "*.ASM"}, {"c", "*.C"}, {"com3", "*.COM"}, {"", "*."},
  };
  // Either file would be detected without an argument, so an empty file name below shows that
  // detection was skipped.
  directory.AddFile("plan.ct");
  directory.AddFile("counter.ass");
  for (const Case& c : cases) {
    browser_key.reset();
    frame.current_file_name.clear();
    // The second argument must have no effect on the pattern or the port.
    Start({c.argument, "ignored"});
    ASSERT_TRUE(browser_key.has_value()) << c.argument;
    EXPECT_EQ(browser_pattern, c.pattern) << c.argument;
    EXPECT_EQ(frame.current_file_name, "") << c.argument;
    EXPECT_EQ(frame.com_port, 1) << c.argument;
  }
}

TEST_F(StartUpTest, AnArgumentNamingAnExistingFileOpensItWithoutTheBrowser) {
  // Detection would pick this file; the argument has to take precedence over it.
  directory.AddFile("plan.ct");
  directory.AddFile("Counter.ASS");
  Start({"Counter.ASS"});
  EXPECT_EQ(frame.current_file_name, "Counter.ASS");
  EXPECT_FALSE(browser_key.has_value());
  EXPECT_EQ(frame.com_port, 1);
}

TEST_F(StartUpTest, BuffersAndWorkAreaAreLaidOut) {
  // Non-zero bytes and a moved clipboard end make sure the values checked below come from start-up
  // and not from a fresh frame.
  frame.work_area.bytes.assign(kWorkAreaSize, 0xAA);
  frame.work_area.clipboard_end = kClipboardAreaOffset + 100;
  Start({"lst"});
  for (SourceBuffer* buffer : {&frame.main_buffer, &frame.side_buffer}) {
    ASSERT_EQ(buffer->block.size(), kSourceBufferSize);
    EXPECT_EQ(buffer->block[0], 0);
    EXPECT_EQ(buffer->block[1], '\n');
    // The text begins behind the two leading bytes, 0 and the line feed.
    EXPECT_EQ(buffer->text_start, 2u);
    EXPECT_EQ(buffer->limit, 14980u);
  }
  ASSERT_EQ(frame.work_area.bytes.size(), kWorkAreaSize);
  // Counting zeros and comparing with the full size checks every byte in one expectation.
  EXPECT_EQ(std::count(frame.work_area.bytes.begin(), frame.work_area.bytes.end(), 0),
            static_cast<long>(kWorkAreaSize));
  EXPECT_EQ(frame.work_area.clipboard_end, kClipboardAreaOffset);
}

TEST(BufferOperations, ClearWritesZerosFromTextStartUpToTheLimitOnly) {
  SourceBuffer buffer;
  buffer.block.assign(kSourceBufferSize, 'x');
  buffer.block[0] = 0;
  buffer.block[1] = '\n';
  buffer.limit = 500;  // the main text's end while the side buffer is current
  ClearSourceBuffer(buffer);
  EXPECT_EQ(buffer.block[1], '\n');
  // text_start is not set in this test; the checks expect clearing to begin at index 2. The limit
  // is exclusive: byte 499 is cleared and byte 500 keeps its x.
  EXPECT_EQ(buffer.block[2], 0);
  EXPECT_EQ(buffer.block[499], 0);
  EXPECT_EQ(buffer.block[500], 'x');
  // A limit beyond a (replaced) block's end clears only the block.
  buffer.block.assign(100, 'x');
  buffer.limit = kSourceBufferLimit;
  ClearSourceBuffer(buffer);
  EXPECT_EQ(buffer.block[99], 0);
}

TEST(StartUpOptions, ComeFromTheArgumentVectorAndTheRunningProgram) {
  const char* argv[] = {"morva", "COM1", "extra"};
  StartUpOptions options = OptionsFromCommandLine(3, argv);
  // argv[0], the program name, is left out of the arguments.
  EXPECT_EQ(options.arguments, (std::vector<std::string>{"COM1", "extra"}));
  EXPECT_EQ(options.directory, ".");
  // The program path is the directory of the running program, here this test.
  ASSERT_FALSE(options.program_path.empty());
  // The closing slash lets a file name be appended directly, as the next check does.
  EXPECT_EQ(options.program_path.back(), '/');
  // This relies on the test executable being called frame_tests; renaming the build target breaks
  // it.
  EXPECT_TRUE(fs::exists(options.program_path + "frame_tests")) << options.program_path;
  // The count decides, not the array: with argc 1 the two further entries of argv are not read as
  // arguments.
  EXPECT_TRUE(OptionsFromCommandLine(1, argv).arguments.empty());
}

}  // namespace
}  // namespace morva
