// The board on a pseudo-terminal: a loop that paces simulated time to the wall clock,
// moves the host's bytes onto the RxD wire at the host's line speed, hands the host
// what its receiver makes of TxD, and answers line commands between time slices.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "board.h"
#include "commands.h"
#include "eeprom_file.h"
#include "platform/unique_fd.h"
#include "pty_link.h"
#include "session.h"

namespace morva::sim {
namespace {

// Set by the signals that end the simulator; the loop ends cleanly (removing the link
// and the control socket) when it sees it.
volatile std::sig_atomic_t g_stop_requested = 0;
// The control socket's path, for the crash handler.
char g_control_path[sizeof(sockaddr_un::sun_path)] = {};

// Signal handler: asks the loop to end.
void RequestStop(int) {
  g_stop_requested = 1;
}

// After a fault the loop cannot be trusted to end: the link and the socket are removed
// here (a link left behind would point at whatever terminal gets the pty's number
// next), then the signal's default action follows.
void OnCrash(int signal_number) {
  RemoveLinkFromSignal();
  if (g_control_path[0] != '\0') unlink(g_control_path);
  raise(signal_number);
}

// A write past the file-size limit fails with EFBIG (and is reported) instead of
// ending the simulator.
void OnFileTooLarge(int) {}

// Every signal whose default ends the process and that can be caught ends the loop;
// faults end it from the handler. SIGKILL cannot be caught: a host that finds a stale
// link refuses a terminal some session uses.
void InstallSignalHandlers() {
  static constexpr int kStopSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                                         SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                         SIGPOLL, SIGPWR,  SIGSTKFLT};
  static constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGILL, SIGFPE,
                                          SIGABRT, SIGTRAP, SIGSYS};
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = RequestStop;
  for (int signal_number : kStopSignals) sigaction(signal_number, &action, nullptr);
  action.sa_handler = OnFileTooLarge;
  sigaction(SIGXFSZ, &action, nullptr);
  action.sa_handler = OnCrash;
  action.sa_flags = SA_RESETHAND;
  for (int signal_number : kCrashSignals) sigaction(signal_number, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

// Longest a throttled simulator may fall behind the wall clock before it stops
// catching up (a suspended process should not burst through seconds of chip time).
constexpr double kMaxLagSeconds = 0.1;
// E cycles per slice when unthrottled, between looks at the pty and stdin.
constexpr uint64_t kUnthrottledSlice = 200000;
// Longest sleep while the chip only waits (well inside kMaxLagSeconds).
constexpr double kLongestSleepMs = 50;

// Writes the serial trace and keeps the EEPROM file current.
class SessionObserver : public BoardObserver {
 public:
  SessionObserver(std::FILE* trace, const CommandContext& context, const Board& board,
                  std::string eeprom_path)
      : trace_(trace), context_(context), board_(board), eeprom_path_(std::move(eeprom_path)) {}

  void OnHostTransmit(uint8_t value, double time, double bit_time) override {
    Trace(time, "host tx %02X at %.0f baud", value, kEClockHz / bit_time);
  }
  void OnHostReceive(const ReceivedCharacter& character, double bit_time) override {
    Trace(character.stop_time, "host rx %02X at %.0f baud%s", character.value, kEClockHz / bit_time,
          character.framing_error ? " framing error" : "");
  }
  void OnSciTransmit(uint8_t value, bool is_break, double time) override {
    if (is_break) {
      Trace(time, "sci tx break");
    } else {
      Trace(time, "sci tx %02X", value);
    }
  }
  void OnSciReceive(const ReceivedCharacter& character, bool stored) override {
    Trace(character.stop_time, "sci rx %02X%s%s", character.value,
          character.framing_error ? " framing error" : "", stored ? "" : " (not stored)");
  }
  void OnEepromChanged() override {
    if (eeprom_path_.empty()) return;
    std::string error;
    if (!SaveEepromFile(eeprom_path_, board_.eeprom(), error)) {
      std::fprintf(stderr, "hc11sim: %s\n", error.c_str());
    }
  }
  void OnReset(const char* reason) override {
    Trace(static_cast<double>(board_.now()), "reset into bootstrap mode (%s)", reason);
  }
  void OnLog(const std::string& message) override {
    std::fprintf(stderr, "hc11sim: %s\n", message.c_str());
  }

 private:
  template <typename... Args>
  void Trace(double time, const char* format, Args... args) {
    if (!context_.trace_enabled) return;
    std::FILE* out = trace_ != nullptr ? trace_ : stderr;
    std::fprintf(out, "%12.6f ms  ", time * 1000 / kEClockHz);
    std::fprintf(out, format, args...);
    std::fputc('\n', out);
    std::fflush(out);
  }

  std::FILE* trace_;
  const CommandContext& context_;
  const Board& board_;
  std::string eeprom_path_;
};

// The most reply text a control client may leave unread before it is dropped.
constexpr size_t kMaxClientBacklog = 4u << 20;

// One line-command channel (stdin/stdout or a socket client). A client's socket never
// blocks: what it has not read yet waits in `outgoing`; the channel owns it and closes it
// when it goes (standard input and output stay open).
struct CommandChannel {
  int in{-1};
  int out{-1};
  std::string pending;
  bool nonblocking{false};
  std::string outgoing;
  UniqueFd socket;
};

// Writes all of `text` to `fd`, giving up on errors.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(fd, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    done += static_cast<size_t>(count);
  }
}

// Sends what the channel's socket takes now; returns false when the client is gone or
// has left too much unread.
bool FlushChannel(CommandChannel& channel) {
  while (!channel.outgoing.empty()) {
    const ssize_t count = write(channel.out, channel.outgoing.data(), channel.outgoing.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) break;
    if (count <= 0) return false;
    channel.outgoing.erase(0, static_cast<size_t>(count));
  }
  return channel.outgoing.size() <= kMaxClientBacklog;
}

// Reads what is available and runs every complete line; returns false at end of input
// (or when a client has stopped reading).
bool ServeChannel(CommandChannel& channel, Board& board, CommandContext& context) {
  char buffer[4096];
  const ssize_t count = read(channel.in, buffer, sizeof buffer);
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) return false;
  if (count > 0) channel.pending.append(buffer, static_cast<size_t>(count));
  size_t newline;
  while ((newline = channel.pending.find('\n')) != std::string::npos) {
    const std::string line = channel.pending.substr(0, newline);
    channel.pending.erase(0, newline + 1);
    const std::string reply = ExecuteCommand(board, context, line);
    if (channel.nonblocking) {
      channel.outgoing += reply;
    } else {
      WriteAll(channel.out, reply);
    }
    if (context.quit) break;
  }
  if (channel.pending.size() > 65536) channel.pending.clear();  // no line that long
  return FlushChannel(channel);
}

// Opens a listening Unix socket at `path`; returns the descriptor, or none with a message.
// Only a socket that nobody listens on any more is replaced; any other file is refused.
UniqueFd ListenOn(const std::string& path, std::string& error) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    error = "control socket path too long";
    return UniqueFd();
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      error = "--control " + path + ": exists and is not a socket (not replaced)";
      return UniqueFd();
    }
    const UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const bool live =
        probe.valid() &&
        connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (live) {
      error = "--control " + path + ": another program listens there";
      return UniqueFd();
    }
    unlink(path.c_str());  // left by a simulator that has ended
  }
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid() ||
      bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd.get(), 2) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    return UniqueFd();
  }
  std::memcpy(g_control_path, path.c_str(), path.size() + 1);
  return fd;
}

}  // namespace

// Runs the board on a pty until quit or a signal; returns 0, or 2 when it cannot start.
int RunPtySession(const SimOptions& options) {
  CommandContext context;
  UniqueFile trace;
  if (!options.trace_path.empty()) {
    context.trace_enabled = true;
    if (options.trace_path != "-") {
      trace.reset(std::fopen(options.trace_path.c_str(), "w"));
      if (trace == nullptr) {
        std::fprintf(stderr, "hc11sim: cannot write %s\n", options.trace_path.c_str());
        return 2;
      }
    }
  }
  BoardOptions board_options;
  board_options.part = options.part;
  board_options.reset_on_break = options.reset_on_break;
  board_options.program_threshold =
      static_cast<uint64_t>(options.program_threshold_ms * kEClockHz / 1000);
  Board board(board_options);
  if (options.config) board.eeprom().set_config_cell(*options.config);
  std::string error;
  if (!options.eeprom_path.empty()) {
    bool found = false;
    if (!LoadEepromFile(options.eeprom_path, board.eeprom(), found, error)) {
      std::fprintf(stderr, "hc11sim: %s\n", error.c_str());
      return 2;
    }
  }
  SessionObserver observer(trace.get(), context, board, options.eeprom_path);
  board.SetObserver(&observer);
  board.Reset(BoardMode::kBootstrap, "power on");

  InstallSignalHandlers();
  PtyLink link;
  if (!link.Open(error) ||
      (!options.link_path.empty() && !link.CreateLink(options.link_path, error))) {
    std::fprintf(stderr, "hc11sim: %s\n", error.c_str());
    return 2;
  }
  UniqueFd listener;
  if (!options.control_path.empty()) {
    listener = ListenOn(options.control_path, error);
    if (!listener.valid()) {
      std::fprintf(stderr, "hc11sim: %s\n", error.c_str());
      return 2;
    }
  }
  board.SetHostReceiver(
      [&link](const ReceivedCharacter& character) { link.WriteHost(character.value); });

  if (!options.quiet) {
    std::printf("hc11sim: pty %s\n", link.slave_path().c_str());
    if (!options.link_path.empty()) std::printf("hc11sim: link %s\n", options.link_path.c_str());
    std::printf("hc11sim: ready\n");
  }
  std::fflush(stdout);

  CommandChannel console{STDIN_FILENO, STDOUT_FILENO, {}};
  bool console_open = true;
  CommandChannel client;
  using Clock = std::chrono::steady_clock;
  Clock::time_point wall_start = Clock::now();
  uint64_t cycle_start = board.now();
  const double cycles_per_second = kEClockHz * options.speed;
  uint8_t buffer[4096];

  while (!context.quit && g_stop_requested == 0) {
    // First the board catches up with the wall clock, so that what the host wrote
    // meanwhile starts on the wire now and not back when the loop went to sleep.
    uint64_t target = board.now() + kUnthrottledSlice;
    if (options.speed > 0) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - wall_start).count();
      double wanted = static_cast<double>(cycle_start) + elapsed * cycles_per_second;
      if (wanted - static_cast<double>(board.now()) > kMaxLagSeconds * cycles_per_second) {
        // Fallen too far behind: restart the pacing from here.
        wall_start = Clock::now();
        cycle_start = board.now();
        wanted = static_cast<double>(board.now()) + kMaxLagSeconds * cycles_per_second;
      }
      target = static_cast<uint64_t>(wanted);
    }
    board.RunUntil(target);

    unsigned transmit_baud = 9600, receive_baud = 9600;
    link.ReadHostSpeeds(transmit_baud, receive_baud);
    board.SetHostReceiveBitTime(kEClockHz / receive_baud);
    for (size_t count; (count = link.ReadHost(buffer, sizeof buffer)) > 0;) {
      board.HostSend(buffer, count, kEClockHz / transmit_baud);
    }

    // Paced, the loop sleeps until the board has something to do: a millisecond while
    // the chip works, up to kLongestSleepMs while it only waits for the next event
    // (the host's bytes wake it at once).
    int timeout_ms = 0;
    if (options.speed > 0) {
      timeout_ms = 1;
      if (board.Waiting()) {
        const uint64_t next = board.NextPeripheralEvent();
        const double wait_ms =
            static_cast<double>(next - std::min(next, board.now())) / cycles_per_second * 1000;
        timeout_ms = static_cast<int>(std::clamp(wait_ms, 1.0, kLongestSleepMs));
      }
    }

    pollfd fds[4];
    nfds_t count = 0;
    // Adds a descriptor to the poll set; returns its place there.
    auto watch = [&fds, &count](int fd, short events) {
      fds[count] = {fd, events, 0};
      return count++;
    };
    watch(link.master_fd(), POLLIN);
    std::optional<nfds_t> console_index, listener_index, client_index;
    if (console_open) console_index = watch(console.in, POLLIN);
    if (listener.valid()) listener_index = watch(listener.get(), POLLIN);
    if (client.in >= 0) {
      client_index = watch(client.in, client.outgoing.empty() ? POLLIN : POLLIN | POLLOUT);
    }
    if (poll(fds, count, timeout_ms) <= 0) continue;
    if (console_index && (fds[*console_index].revents & (POLLIN | POLLHUP)) != 0) {
      console_open = ServeChannel(console, board, context);
    }
    if (listener_index && (fds[*listener_index].revents & POLLIN) != 0) {
      UniqueFd accepted(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (accepted.valid()) {
        const int fd = accepted.get();
        client = CommandChannel{fd, fd, {}, true, {}, std::move(accepted)};
      }
    }
    if (client_index && (fds[*client_index].revents & (POLLIN | POLLHUP | POLLOUT)) != 0) {
      const bool serve = (fds[*client_index].revents & (POLLIN | POLLHUP)) != 0;
      if (!(serve ? ServeChannel(client, board, context) : FlushChannel(client))) {
        client = CommandChannel{};
      }
    }
  }
  client = CommandChannel{};
  if (listener.valid()) {
    listener.Reset();
    unlink(options.control_path.c_str());
    g_control_path[0] = '\0';
  }
  observer.OnEepromChanged();
  return 0;
}

}  // namespace morva::sim
