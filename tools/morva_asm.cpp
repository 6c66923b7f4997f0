// morva-asm: MORVA's 68HC11 assembler on the command line.
//   morva-asm [-l LISTING] [-o FILE.s19] [-b FILE.bin] SOURCE
// Errors go to stderr as "SOURCE:LINE: Z:NN text" (NN the error number, the text in the
// locale's language or MORVA_LANG's); the exit
// status is 0 without errors, 1 when the source had errors, 2 for a usage or file error.
//
// Outputs are written to a temporary file beside them and renamed into place, so that
// a full disk or a size limit never leaves a partial file. When the source has errors,
// or an output cannot be written, the outputs of an earlier run are removed: a stale
// S19 that looks fresh is worse than none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "assembler/assembler.h"

namespace morva {
namespace {

constexpr int kExitErrors = 1;
constexpr int kExitUsage = 2;
constexpr size_t kS19DataBytes = 32;
constexpr int kListingColumn = 24;
// The largest source read: far beyond any 68HC11 program, small enough that its
// records and listing stay in memory comfortably.
constexpr size_t kSourceFileMax = 16 * 1024 * 1024;

constexpr char kUsage[] =
    "usage: morva-asm [-l LISTING] [-o FILE.s19] [-b FILE.bin] SOURCE\n"
    "  assembles a 68HC11 source with MORVA's assembler\n"
    "  -l LISTING    write the listing (address, code bytes, source line)\n"
    "  -o FILE.s19   write the object code as S-records, each address range its own\n"
    "  -b FILE.bin   write the object code as raw bytes from the lowest to the\n"
    "                highest address, $FF in the gaps between ranges\n"
    "  --help        this text          --version     the version\n"
    "errors go to standard error as SOURCE:LINE: Z:NN text (MORVA_LANG=de|en: texts)\n"
    "exit status: 0 without errors, 1 when the source has errors, 2 for a usage or\n"
    "  file error\n";

// The assembler's fatal exit (memory missing, damaged records): its message, in the
// German of the message table, and exit status 2.
[[noreturn]] void FatalExitMessage(Message message) {
  std::fprintf(stderr, "morva-asm: %s\n", MessageText(message, Language::kGerman));
  std::exit(kExitUsage);
}

// The source's bytes. Its allocator leaves new bytes uninitialised, so that the bytes
// the file is read over are not cleared first.
template <typename T>
struct ReadOverAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = ReadOverAllocator<U>;
  };
  ReadOverAllocator() = default;
  template <typename U>
  explicit ReadOverAllocator(const ReadOverAllocator<U>&) {}
  template <typename U>
  void construct(U* place) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};
using SourceBytes = std::vector<uint8_t, ReadOverAllocator<uint8_t>>;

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
      if (++i >= argc || argv[i][0] == '\0') return false;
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

// Reads the regular file at `path`, at most kSourceFileMax bytes; returns an empty
// string, or what went wrong. A FIFO, a terminal or a device is refused unread.
std::string ReadSource(const std::string& path, SourceBytes& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  std::string problem;
  if (fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (static_cast<uint64_t>(info.st_size) > kSourceFileMax) {
    problem = "larger than " + std::to_string(kSourceFileMax) + " bytes";
  } else {
    // One byte more than its size, to see a file that grew meanwhile; room for the two
    // line feeds the assembler reads after the text.
    bytes.reserve(static_cast<size_t>(info.st_size) + 2);
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    if (problem.empty() && got > kSourceFileMax)
      problem = "larger than " + std::to_string(kSourceFileMax) + " bytes";
    bytes.resize(got);
  }
  close(fd);
  return problem;
}

// Writes all of `bytes` to `fd`; returns false with errno set on failure.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Returns the directory part of a path with its trailing "/", or "" for none.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes an output file; returns an empty string, or what went wrong. A regular file
// (or a new one) is written to a temporary beside it and renamed into place, keeping
// the mode of the file it replaces; through a symbolic link, the file it points to is
// replaced. Anything else that exists at the path (a device such as /dev/stdout, a
// FIFO) is written directly and never replaced.
std::string WriteOutput(const std::string& path, const std::string& bytes) {
  std::string target = path;
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved != nullptr) {
      target = resolved;
      std::free(resolved);
    }
  }
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_TRUNC);
    if (fd < 0) return std::strerror(errno);
    const bool written = WriteAll(fd, bytes);
    const int saved = errno;
    if (close(fd) != 0 || !written) return std::strerror(written ? errno : saved);
    return {};
  }
  mode_t mode = 0;
  if (exists) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temporary = DirectoryOf(target) + ".morva-asm-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return std::strerror(saved);
  }
  return {};
}

// Removes the regular file an earlier run left at `path`; anything else stays.
void RemoveStaleOutput(const std::string& path) {
  struct stat info {};
  if (!path.empty() && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    unlink(path.c_str());
}

// Every byte's two upper-case hexadecimal digits, so that a byte is written with one copy.
constexpr std::array<char, 512> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 512> pairs{};
  for (size_t byte = 0; byte < 256; ++byte) {
    pairs[2 * byte] = kDigits[byte >> 4];
    pairs[2 * byte + 1] = kDigits[byte & 0x0F];
  }
  return pairs;
}();

// The characters of an S-record with `count` data bytes: "S", the type, the length,
// four address digits, the data, the checksum and the line feed.
constexpr size_t SRecordSize(size_t count) {
  return 11 + 2 * count;
}

// Writes a byte's two hexadecimal digits at `out`; returns the position after them.
char* PutHex(char* out, uint8_t byte) {
  std::memcpy(out, &kHexPairs[2 * size_t{byte}], 2);
  return out + 2;
}

// Writes one S-record at `out` (room for SRecordSize(count) characters): type, address,
// data and the ones' complement checksum. Returns the position after its line feed.
char* PutSRecord(char* out, char type, uint16_t address, const uint8_t* data, size_t count) {
  const auto length = static_cast<uint8_t>(count + 3);
  const auto high = static_cast<uint8_t>(address >> 8);
  const auto low = static_cast<uint8_t>(address & 0xFF);
  unsigned sum = length + high + low;
  *out++ = 'S';
  *out++ = type;
  out = PutHex(out, length);
  out = PutHex(out, high);
  out = PutHex(out, low);
  for (size_t i = 0; i < count; ++i) {
    out = PutHex(out, data[i]);
    sum += data[i];
  }
  out = PutHex(out, static_cast<uint8_t>(~sum & 0xFF));
  *out++ = '\n';
  return out;
}

// Returns the S19 text of the image: each address range as S1 records of at most 32
// data bytes, then an S9 record with the lowest address.
std::string S19Text(const AssemblerState& state) {
  size_t size = SRecordSize(0);
  for (const ObjectRange& range : ObjectImageRanges(state)) {
    const size_t records = (range.length + kS19DataBytes - 1) / kS19DataBytes;
    size += records * SRecordSize(0) + 2 * size_t{range.length};
  }
  std::string text(size, '\0');
  char* out = text.data();
  for (const ObjectRange& range : ObjectImageRanges(state)) {
    const std::span<const uint8_t> bytes = ObjectRangeBytes(state, range);
    for (size_t offset = 0; offset < bytes.size(); offset += kS19DataBytes) {
      const size_t count = std::min(kS19DataBytes, bytes.size() - offset);
      out = PutSRecord(out, '1', static_cast<uint16_t>(range.start + offset), bytes.data() + offset,
                       count);
    }
  }
  out = PutSRecord(out, '9', ObjectImageStart(state), nullptr, 0);
  text.resize(static_cast<size_t>(out - text.data()));
  return text;
}

// Returns the listing file: every line of the main text, where the assembler began it,
// beside its address and bytes.
std::string ListingText(std::span<const uint8_t> area, const SourceBytes& source,
                        const std::vector<uint32_t>& line_starts) {
  std::string text;
  size_t position = 0;
  for (size_t line = 0; line < line_starts.size(); ++line) {
    std::string code;
    while (position < area.size() && area[position] != '\n' && area[position] != 0)
      code += static_cast<char>(area[position++]);
    if (position < area.size()) ++position;
    if (code.size() < kListingColumn) code.resize(kListingColumn, ' ');
    // The line runs to the next line's start, less its line end.
    const size_t begin = line_starts[line];
    size_t end = line + 1 < line_starts.size() ? line_starts[line + 1] : source.size();
    if (end > begin && source[end - 1] == '\n') --end;
    if (end > begin && source[end - 1] == '\r') --end;
    text += code + " ";
    text.append(reinterpret_cast<const char*>(source.data()) + begin, end - begin);
    text += '\n';
  }
  return text;
}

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
  // A size limit must make a write fail with an error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::vector<std::string> outputs = {options.listing_path, options.s19_path,
                                            options.binary_path};
  SourceBytes source;
  const std::string problem = ReadSource(options.source_path, source);
  if (!problem.empty()) {
    std::fprintf(stderr, "morva-asm: cannot read %s: %s\n", options.source_path.c_str(),
                 problem.c_str());
    for (const std::string& output : outputs) RemoveStaleOutput(output);
    return kExitUsage;
  }
  // The listing, when one is written, goes into the state's own buffer; included texts
  // are kept in a cache of the editor's size.
  std::vector<uint8_t> include_cache(kIncludeCacheSize);
  const AssemblerWorld world{{}, include_cache, FatalExitMessage};
  AssemblerState state;
  const std::string directory = DirectoryOf(options.source_path);
  state.include_directory = directory;
  // The two extra record blocks hold the records of the whole source, however large
  // (a record takes at most twice its line's bytes).
  state.extra_block_size = std::max(kExtraBlockSize, source.size() + 1024);
  const bool listing = !options.listing_path.empty();
  state.listing_enabled = listing;
  state.note_line_starts = listing;
  // Room for the whole listing: a line feed per line, an address per code line (at
  // most one per five bytes) and two digits for each byte the program can place.
  if (listing) state.own_listing_size = 2 * source.size() + 2 * kAddressSpaceSize + 16;
  state.fill_image = !options.binary_path.empty();
  // The text is read where it lies: two line feeds follow it.
  const size_t length = source.size();
  source.push_back('\n');
  source.push_back('\n');
  state.text_ends_in_line_feeds = true;
  AssembleText(world, state, source.data(), length);
  source.resize(length);

  const Language language = LanguageFromEnvironment();
  for (const AssemblerError& error : state.errors) {
    const std::string file = error.file.empty() ? options.source_path : directory + error.file;
    std::fprintf(stderr, "%s:%d: Z:%d %s\n", file.c_str(), error.line,
                 static_cast<int>(error.number), ErrorTextUtf8(error.number, language).c_str());
  }
  if (state.error_count != 0) {
    for (const std::string& output : outputs) RemoveStaleOutput(output);
    return kExitErrors;
  }

  bool written = true;
  auto write = [&](const std::string& path, const std::string& bytes) {
    if (path.empty()) return;
    const std::string failure = WriteOutput(path, bytes);
    if (failure.empty()) return;
    std::fprintf(stderr, "morva-asm: cannot write %s: %s\n", path.c_str(), failure.c_str());
    RemoveStaleOutput(path);
    written = false;
  };
  if (listing)
    write(options.listing_path,
          ListingText(AssemblerListing(world, state), source, state.main_line_starts));
  if (!options.s19_path.empty()) write(options.s19_path, S19Text(state));
  if (!options.binary_path.empty()) {
    const std::span<const uint8_t> image = ObjectImageBytes(state);
    write(options.binary_path, std::string(image.begin(), image.end()));
  }
  return written ? 0 : kExitUsage;
}

}  // namespace
}  // namespace morva

int main(int argc, char** argv) {
  return morva::Run(argc, argv);
}
