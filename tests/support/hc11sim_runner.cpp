// Starting, talking to and stopping the hc11sim process.
#include "hc11sim_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace morva::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Returns the milliseconds until `deadline`, at least 0.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Returns a number as the command line takes it.
std::string FormatNumber(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

// Returns $MORVA_BUILD_DIR/sim/hc11sim.
std::string Hc11SimPath() {
  const char* build = std::getenv("MORVA_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/sim/hc11sim";
}

// Starts hc11sim on a fresh link and waits until it is ready.
Hc11SimRunner::Hc11SimRunner(const Hc11SimOptions& options) {
  // A simulator that died must give a failed command, not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/hc11sim-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    last_error_ = "cannot create a temporary directory";
    return;
  }
  temp_dir_ = pattern;
  link_path_ = temp_dir_ + "/link";

  std::vector<std::string> arguments = {options.program.empty() ? Hc11SimPath() : options.program,
                                        "--link",
                                        link_path_,
                                        "--part",
                                        options.part,
                                        "--speed",
                                        FormatNumber(options.speed)};
  if (options.reset_on_break) arguments.push_back("--reset-on-break");
  if (!options.eeprom_path.empty()) {
    arguments.push_back("--eeprom");
    arguments.push_back(options.eeprom_path);
  }
  if (options.config) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", *options.config);
    arguments.push_back("--config");
    arguments.push_back(text);
  }
  if (options.program_threshold_ms) {
    arguments.push_back("--program-threshold");
    arguments.push_back(FormatNumber(*options.program_threshold_ms));
  }
  if (!options.trace_path.empty()) {
    arguments.push_back("--trace");
    arguments.push_back(options.trace_path);
  }
  for (const std::string& argument : options.extra_arguments) arguments.push_back(argument);

  int input[2], output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
    last_error_ = "cannot create pipes";
    return;
  }
  const std::string error_log = temp_dir_ + "/stderr.log";
  pid_ = fork();
  if (pid_ == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    const int log = open(error_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) dup2(log, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  to_child_ = input[1];
  from_child_ = output[0];
  if (pid_ < 0) {
    last_error_ = "cannot fork";
    return;
  }
  // Wait for "hc11sim: ready"; the pty line comes first.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  std::string line;
  while (ReadLine(line, MillisecondsLeft(deadline))) {
    if (line.rfind("hc11sim: pty ", 0) == 0) pty_path_ = line.substr(13);
    if (line == "hc11sim: ready") {
      struct stat info {};
      started_ = lstat(link_path_.c_str(), &info) == 0;
      if (!started_) last_error_ = "the link " + link_path_ + " does not exist";
      return;
    }
  }
  last_error_ = "hc11sim did not start (" + Hc11SimPath() + "; see " + error_log + ")";
}

// Stops the simulator and removes the temporary directory.
Hc11SimRunner::~Hc11SimRunner() {
  Stop();
  if (!temp_dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(temp_dir_, ignored);
  }
}

// Sends quit, waits up to 5 s, then kills; returns the exit status or -1.
int Hc11SimRunner::Stop() {
  if (pid_ <= 0) return -1;
  if (to_child_ >= 0) {
    const char quit[] = "quit\n";
    if (write(to_child_, quit, sizeof quit - 1) < 0) {
      // The process is gone already; waitpid below collects it.
    }
    close(to_child_);
    to_child_ = -1;
  }
  int status = 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  pid_t done = 0;
  while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
    usleep(10000);
  }
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    status = -1;
  } else {
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_ = -1;
  if (from_child_ >= 0) close(from_child_);
  from_child_ = -1;
  started_ = false;
  return status;
}

// Reads one line of the simulator's standard output; false on time-out or end.
bool Hc11SimRunner::ReadLine(std::string& line, int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return true;
    }
    if (from_child_ < 0) return false;
    pollfd fd{from_child_, POLLIN, 0};
    const int ready = poll(&fd, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t count = read(from_child_, chunk, sizeof chunk);
    if (count <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(count));
  }
}

// Sends one command; true on "ok" with the reply lines before it in `reply`.
bool Hc11SimRunner::Command(const std::string& line, std::vector<std::string>* reply,
                            int timeout_ms) {
  if (reply != nullptr) reply->clear();
  if (to_child_ < 0) {
    last_error_ = "hc11sim is not running";
    return false;
  }
  const std::string text = line + "\n";
  if (write(to_child_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    last_error_ = "cannot send the command";
    return false;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string answer;
  while (ReadLine(answer, MillisecondsLeft(deadline))) {
    if (answer == "ok") return true;
    if (answer.rfind("error: ", 0) == 0) {
      last_error_ = answer;
      return false;
    }
    if (reply != nullptr) reply->push_back(answer);
  }
  last_error_ = "no answer to \"" + line + "\"";
  return false;
}

// Returns the parsed "regs" line, or nullopt.
std::optional<Hc11Registers> Hc11SimRunner::Registers() {
  std::vector<std::string> reply;
  if (!Command("regs", &reply) || reply.empty()) return std::nullopt;
  unsigned a, b, x, y, sp, pc, ccr;
  unsigned long long cycles;
  if (std::sscanf(reply.back().c_str(), "A=%x B=%x X=%x Y=%x SP=%x PC=%x CCR=%x cycles=%llu", &a,
                  &b, &x, &y, &sp, &pc, &ccr, &cycles) != 8) {
    last_error_ = "cannot read the register line " + reply.back();
    return std::nullopt;
  }
  Hc11Registers registers;
  registers.a = static_cast<uint8_t>(a);
  registers.b = static_cast<uint8_t>(b);
  registers.x = static_cast<uint16_t>(x);
  registers.y = static_cast<uint16_t>(y);
  registers.sp = static_cast<uint16_t>(sp);
  registers.pc = static_cast<uint16_t>(pc);
  registers.ccr = static_cast<uint8_t>(ccr);
  registers.cycles = cycles;
  return registers;
}

// Returns the bytes of a "mem" reply, or an empty vector.
std::vector<uint8_t> Hc11SimRunner::ReadMemory(uint16_t address, unsigned length) {
  char line[48];
  std::snprintf(line, sizeof line, "mem %04X %X", address, length);
  std::vector<std::string> reply;
  std::vector<uint8_t> bytes;
  if (!Command(line, &reply)) return bytes;
  for (const std::string& text : reply) {
    std::istringstream input(text.substr(text.find(':') + 1));
    unsigned value;
    while (input >> std::hex >> value) bytes.push_back(static_cast<uint8_t>(value));
  }
  if (bytes.size() != length) {
    last_error_ = "short memory reply";
    bytes.clear();
  }
  return bytes;
}

// Stores bytes with the "write" command; false on an error reply.
bool Hc11SimRunner::WriteMemory(uint16_t address, const std::vector<uint8_t>& bytes) {
  std::string line;
  char piece[16];
  std::snprintf(piece, sizeof piece, "write %04X", address);
  line = piece;
  for (uint8_t value : bytes) {
    std::snprintf(piece, sizeof piece, " %02X", value);
    line += piece;
  }
  return Command(line);
}

// Resets the board into bootstrap mode; false on an error reply.
bool Hc11SimRunner::Reset() {
  return Command("reset");
}

// Holds the host's line low; false on an error reply.
bool Hc11SimRunner::SendBreak(int milliseconds) {
  return Command("break " + std::to_string(milliseconds));
}

// Sets the EEPROM programming threshold; false on an error reply.
bool Hc11SimRunner::SetProgramThreshold(double milliseconds) {
  return Command("threshold " + FormatNumber(milliseconds));
}

// Returns the status line, or "" on failure.
std::string Hc11SimRunner::Status() {
  std::vector<std::string> reply;
  if (!Command("status", &reply) || reply.empty()) return {};
  return reply.front();
}

}  // namespace morva::testing
