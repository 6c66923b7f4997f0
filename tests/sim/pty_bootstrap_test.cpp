// The real hc11sim on its pseudo-terminal, driven like a board on a serial port: the
// host program sets line speeds with tcsetattr and the simulator reads them back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "support/hc11sim_runner.h"

namespace morva::sim {
namespace {

using morva::testing::Hc11SimOptions;
using morva::testing::Hc11SimRunner;
using Clock = std::chrono::steady_clock;

// The host's serial port: the pty opened through the simulator's link.
class HostPort {
 public:
  explicit HostPort(const std::string& path) { fd_ = open(path.c_str(), O_RDWR | O_NOCTTY); }
  ~HostPort() {
    if (fd_ >= 0) close(fd_);
  }
  bool is_open() const { return fd_ >= 0; }
  void SetSpeed(speed_t speed) {
    termios modes{};
    tcgetattr(fd_, &modes);
    cfmakeraw(&modes);
    cfsetispeed(&modes, speed);
    cfsetospeed(&modes, speed);
    tcsetattr(fd_, TCSANOW, &modes);
  }
  void Flush() { tcflush(fd_, TCIFLUSH); }
  void Write(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads up to `count` bytes, waiting at most `timeout_ms` in all.
  std::vector<uint8_t> Read(size_t count, int timeout_ms) {
    std::vector<uint8_t> bytes;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (bytes.size() < count && Clock::now() < deadline) {
      pollfd fd{fd_, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      uint8_t buffer[512];
      const ssize_t got = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
  }

 private:
  int fd_{-1};
};

// Polls `predicate` until it holds or `timeout_ms` passes.
bool Eventually(const std::function<bool()>& predicate, int timeout_ms = 10000) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < deadline) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return predicate();
}

std::vector<uint8_t> Program() {
  std::vector<uint8_t> bytes = {0x86, 0x42, 0x97, 0x80, 0x20, 0xFE};  // LDAA #$42 STAA $80 BRA *
  while (bytes.size() < 256) bytes.push_back(static_cast<uint8_t>(bytes.size() * 7));
  return bytes;
}

Hc11SimOptions Fast() {
  Hc11SimOptions options;
  options.speed = 10;
  return options;
}

TEST(PtyRunner, starts_a_board_and_reads_its_registers_and_memory) {
  Hc11SimRunner sim(Fast());
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  const auto registers = sim.Registers();
  ASSERT_TRUE(registers.has_value()) << sim.LastError();
  EXPECT_GE(registers->pc, 0xBF40);  // waiting in the boot ROM
  EXPECT_EQ(registers->sp, 0x00FF);
  EXPECT_EQ(sim.ReadMemory(0xBF40, 3), (std::vector<uint8_t>{0x8E, 0x00, 0xFF}));
  ASSERT_TRUE(sim.WriteMemory(0x0010, {0xAB, 0xCD}));
  EXPECT_EQ(sim.ReadMemory(0x0010, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
  EXPECT_NE(sim.Status().find("mode=bootstrap part=a8 config=0D"), std::string::npos)
      << sim.Status();
  EXPECT_FALSE(sim.Command("nonsense"));
  EXPECT_NE(sim.LastError().find("unknown command"), std::string::npos);
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_NE(access(sim.LinkPath().c_str(), F_OK), 0);  // the link goes with the board
}

TEST(PtyRunner, e2_part_has_its_eeprom_at_f800) {
  Hc11SimOptions options = Fast();
  options.part = "811e2";
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  EXPECT_NE(sim.Status().find("part=811e2 config=FF config_cell=FF eeprom=F800-FFFF"),
            std::string::npos)
      << sim.Status();
  EXPECT_EQ(sim.ReadMemory(0x1035, 1), std::vector<uint8_t>{0x1F});  // BPROT after reset
}

TEST(PtyBootstrap, ff_at_1200_then_256_bytes_are_echoed_and_run_from_0000) {
  Hc11SimRunner sim(Fast());
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  HostPort host(sim.LinkPath());
  ASSERT_TRUE(host.is_open());
  host.SetSpeed(B1200);
  host.Flush();
  ASSERT_TRUE(sim.Reset());
  ASSERT_EQ(host.Read(1, 5000), std::vector<uint8_t>{0x00});  // the ROM's break
  host.Write({0xFF});
  host.Write(Program());
  EXPECT_EQ(host.Read(256, 15000), Program());
  EXPECT_TRUE(Eventually([&] { return sim.ReadMemory(0x0080, 1) == std::vector<uint8_t>{0x42}; }));
  const auto registers = sim.Registers();
  ASSERT_TRUE(registers.has_value());
  EXPECT_EQ(registers->pc, 0x0004);
  EXPECT_EQ(registers->x, 0x1000);
}

TEST(PtyBootstrap, zero_starts_the_program_in_eeprom) {
  Hc11SimRunner sim(Fast());
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  ASSERT_TRUE(sim.WriteMemory(0xB600, {0x86, 0x99, 0x97, 0x81, 0x20, 0xFE}));
  HostPort host(sim.LinkPath());
  host.SetSpeed(B1200);
  host.Flush();
  ASSERT_TRUE(sim.Reset());
  ASSERT_EQ(host.Read(1, 5000).size(), 1u);
  host.Write({0x00});
  EXPECT_TRUE(Eventually([&] { return sim.ReadMemory(0x0081, 1) == std::vector<uint8_t>{0x99}; }));
  EXPECT_EQ(sim.Registers()->pc, 0xB604);
}

TEST(PtyBootstrap, host_at_the_wrong_speed_gets_garbage_as_on_a_board) {
  Hc11SimRunner sim(Fast());
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  HostPort host(sim.LinkPath());
  host.SetSpeed(B1200);
  host.Flush();
  ASSERT_TRUE(sim.Reset());
  ASSERT_EQ(host.Read(1, 5000).size(), 1u);
  host.Write({0xFF});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  host.SetSpeed(B9600);  // the chip is at 1200 now
  host.Write(Program());
  const std::vector<uint8_t> echoes = host.Read(256, 1500);
  EXPECT_NE(echoes, Program());
  EXPECT_NE(sim.ReadMemory(0x0080, 1), std::vector<uint8_t>{0x42});
}

TEST(PtyBootstrap, a_zero_at_110_baud_resets_a_board_wired_for_it) {
  Hc11SimOptions options = Fast();
  options.reset_on_break = true;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  HostPort host(sim.LinkPath());
  host.SetSpeed(B110);
  host.Flush();
  const std::string before = sim.Status();
  host.Write({0x00});  // 82 ms of space
  EXPECT_TRUE(Eventually([&] { return sim.Status().find("resets=2") != std::string::npos; }))
      << before << "\n"
      << sim.Status();
  EXPECT_EQ(host.Read(1, 5000).size(), 1u);  // the bootloader's break after the reset
}

TEST(PtyEeprom, eeprom_file_keeps_contents_across_runs) {
  const std::string path = "/tmp/hc11sim-persist-" + std::to_string(getpid()) + ".bin";
  unlink(path.c_str());
  Hc11SimOptions options = Fast();
  options.eeprom_path = path;
  {
    Hc11SimRunner sim(options);
    ASSERT_TRUE(sim.Started()) << sim.LastError();
    ASSERT_TRUE(sim.WriteMemory(0xB600, {0x12, 0x34}));
    EXPECT_EQ(sim.Stop(), 0);
  }
  {
    Hc11SimRunner sim(options);
    ASSERT_TRUE(sim.Started()) << sim.LastError();
    EXPECT_EQ(sim.ReadMemory(0xB600, 2), (std::vector<uint8_t>{0x12, 0x34}));
  }
  unlink(path.c_str());
}

}  // namespace
}  // namespace morva::sim
