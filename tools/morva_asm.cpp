// morva-asm: MORVA's 68HC11 assembler on the command line.
//   morva-asm [-l LISTING] [-o FILE.s19] [-b FILE.bin] SOURCE
// Errors go to stderr as "SOURCE:LINE: Z:NN text" (NN the error number, the text in the
// locale's language or MORVA_LANG's); the exit
// status is 0 without errors, 1 when the source had errors, 2 for a usage or file error.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assembler/assembler.h"

namespace morva {
namespace {

constexpr int kExitErrors = 1;
constexpr int kExitUsage = 2;
constexpr size_t kS19DataBytes = 32;
constexpr int kListingColumn = 24;

// A console without a terminal: the assembler only writes error cells into its
// video memory, and a fatal exit becomes a message and exit status 2.
class BatchConsole : public Console {
 public:
  VideoMemory& Video() override { return video_; }
  bool KeyWaiting() override { return false; }
  KeyEvent ReadKey() override { return {}; }
  void PushBack(uint16_t) override {}
  uint8_t ShiftState() override { return 0; }
  void WaitUntil(int64_t, std::span<const int>) override {}
  void SleepUntil(int64_t) override {}
  void Present() override {}
  void Tone(int, int) override {}
  void Suspend() override {}
  void Resume() override {}
  [[noreturn]] void Terminate(const std::string& message, ExitStatus) override {
    std::fprintf(stderr, "morva-asm: %s\n", message.c_str());
    std::exit(kExitUsage);
  }

 private:
  VideoMemory video_;
};

struct Options {
  std::string listing_path;
  std::string s19_path;
  std::string binary_path;
  std::string source_path;
};

// Parses the command line; returns false on a usage error.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string* target = nullptr;
    if (argument == "-l") target = &options.listing_path;
    if (argument == "-o") target = &options.s19_path;
    if (argument == "-b") target = &options.binary_path;
    if (target != nullptr) {
      if (++i >= argc) return false;
      *target = argv[i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      return false;
    } else if (options.source_path.empty()) {
      options.source_path = argument;
    } else {
      return false;
    }
  }
  return !options.source_path.empty();
}

// Reads a whole file; returns false when it cannot be read.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

// Writes bytes to a file; returns false on failure.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Appends a byte as two upper-case hexadecimal digits.
void AppendHex(std::string& text, uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  text += kDigits[byte >> 4];
  text += kDigits[byte & 0x0F];
}

// Returns one S-record: type, address, data and the ones' complement checksum.
std::string SRecord(char type, uint16_t address, const uint8_t* data, size_t count) {
  const auto length = static_cast<uint8_t>(count + 3);
  const auto high = static_cast<uint8_t>(address >> 8);
  const auto low = static_cast<uint8_t>(address & 0xFF);
  unsigned sum = length + high + low;
  std::string record = "S";
  record += type;
  AppendHex(record, length);
  AppendHex(record, high);
  AppendHex(record, low);
  for (size_t i = 0; i < count; ++i) {
    AppendHex(record, data[i]);
    sum += data[i];
  }
  AppendHex(record, static_cast<uint8_t>(~sum & 0xFF));
  return record + "\n";
}

// Returns the S19 text of the image: S1 records of at most 32 data bytes, then S9.
std::string S19Text(uint16_t start, std::span<const uint8_t> image) {
  std::string text;
  for (size_t offset = 0; offset < image.size(); offset += kS19DataBytes) {
    const size_t count = std::min(kS19DataBytes, image.size() - offset);
    text += SRecord('1', static_cast<uint16_t>(start + offset), image.data() + offset, count);
  }
  return text + SRecord('9', start, nullptr, 0);
}

// Returns the lines of a text as the assembler counts them: ended by a line feed, or
// cut after 256 characters; carriage returns removed.
std::vector<std::string> SourceLines(const std::vector<uint8_t>& source) {
  std::vector<std::string> lines;
  size_t position = 0;
  while (position < source.size()) {
    const size_t limit = std::min(source.size(), position + kLineSearchLimit);
    size_t end = position;
    while (end < limit && source[end] != '\n') ++end;
    std::string line(source.begin() + position, source.begin() + end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    position = end < limit ? end + 1 : limit;
  }
  return lines;
}

// Returns the listing file: every source line beside its address and bytes.
std::string ListingText(std::span<const uint8_t> area, const std::vector<std::string>& lines) {
  std::string text;
  size_t position = 0;
  for (const std::string& line : lines) {
    std::string code;
    while (position < area.size() && area[position] != '\n' && area[position] != 0)
      code += static_cast<char>(area[position++]);
    if (position < area.size()) ++position;
    if (code.size() < kListingColumn) code.resize(kListingColumn, ' ');
    text += code + " " + line + "\n";
  }
  return text;
}

// Returns the directory part of a path with its trailing "/", or "" for none.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

constexpr char kUsage[] =
    "usage: morva-asm [-l LISTING] [-o FILE.s19] [-b FILE.bin] SOURCE\n"
    "  assembles a 68HC11 source with MORVA's assembler\n"
    "  -l LISTING    write the listing (address, code bytes, source line)\n"
    "  -o FILE.s19   write the object code as S-records\n"
    "  -b FILE.bin   write the object code as raw bytes\n"
    "  --help        this text          --version     the version\n"
    "errors go to standard error as SOURCE:LINE: Z:NN text (MORVA_LANG=de|en: language)\n"
    "exit status: 0 without errors, 1 when the source has errors, 2 for a usage or file error\n";

// Assembles the source named on the command line; returns the exit status.
int Run(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("morva-asm %s\n", MORVA_VERSION);
    return 0;
  }
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::vector<uint8_t> source;
  if (!ReadFile(options.source_path, source)) {
    std::fprintf(stderr, "morva-asm: cannot read %s: %s\n", options.source_path.c_str(),
                 std::strerror(errno));
    return kExitUsage;
  }
  BatchConsole console;
  FakeClock clock;
  Frame frame(console, clock);
  AssemblerState state;
  const std::string directory = DirectoryOf(options.source_path);
  state.include_directory = directory;
  // Room for the whole listing however long the source: an empty line per source line
  // (long lines count once per 256 characters), an address per line, two digits a byte.
  const size_t lines = static_cast<size_t>(std::count(source.begin(), source.end(), '\n')) +
                       source.size() / kLineSearchLimit + 1;
  state.own_listing_size = 6 * lines + 2 * kObjectImageSize + 1024;
  AssembleText(frame, state, source.data(), source.size());

  const Language language = LanguageFromEnvironment();
  for (const AssemblerError& error : state.errors) {
    const std::string file = error.file.empty() ? options.source_path : directory + error.file;
    std::fprintf(stderr, "%s:%d: Z:%d %s\n", file.c_str(), error.line, error.number,
                 ErrorTextUtf8(error.number, language).c_str());
  }
  if (state.blocks_exhausted) {
    std::fprintf(stderr, "%s: too many statements for the assembler's record blocks\n",
                 options.source_path.c_str());
    return kExitErrors;
  }
  if (state.error_count != 0) return kExitErrors;

  const std::span<const uint8_t> image = ObjectImageBytes(state);
  bool written = true;
  if (!options.listing_path.empty())
    written &= WriteFile(options.listing_path,
                         ListingText(AssemblerListing(frame, state), SourceLines(source)));
  if (!options.s19_path.empty())
    written &= WriteFile(options.s19_path, S19Text(ObjectImageStart(state), image));
  if (!options.binary_path.empty())
    written &= WriteFile(options.binary_path, std::string(image.begin(), image.end()));
  if (!written) {
    std::fprintf(stderr, "morva-asm: cannot write an output file\n");
    return kExitUsage;
  }
  return 0;
}

}  // namespace
}  // namespace morva

int main(int argc, char** argv) {
  return morva::Run(argc, argv);
}
