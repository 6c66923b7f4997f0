// The control socket and the serial trace of the real hc11sim.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/hc11sim_runner.h"

namespace morva::sim {
namespace {

using morva::testing::Hc11SimOptions;
using morva::testing::Hc11SimRunner;

// Sends one command line on a Unix socket and returns the reply up to its "ok" line.
std::string AskSocket(const std::string& path, const std::string& line) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      char buffer[1024];
      while (reply.find("ok\n") == std::string::npos && reply.find("error") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0) break;
        reply.append(buffer, static_cast<size_t>(count));
      }
    }
  }
  close(fd);
  return reply;
}

TEST(PtyControl, control_socket_takes_the_same_commands) {
  Hc11SimOptions options;
  const std::string socket_path = "/tmp/hc11sim-control-" + std::to_string(getpid());
  options.extra_arguments = {"--control", socket_path};
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  ASSERT_TRUE(sim.WriteMemory(0x0020, {0x5A}));
  EXPECT_EQ(AskSocket(socket_path, "mem 20 1"), "0020: 5A\nok\n");
  EXPECT_NE(sim.Status().find("resets=1"), std::string::npos) << sim.Status();
  EXPECT_EQ(AskSocket(socket_path, "reset"), "ok\n");
  EXPECT_NE(sim.Status().find("resets=2"), std::string::npos) << sim.Status();
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_NE(access(socket_path.c_str(), F_OK), 0);  // removed on exit
}

TEST(PtyControl, trace_records_direction_value_and_time) {
  Hc11SimOptions options;
  options.speed = 10;
  const std::string trace_path = "/tmp/hc11sim-trace-" + std::to_string(getpid()) + ".txt";
  options.trace_path = trace_path;
  Hc11SimRunner traced(options);
  ASSERT_TRUE(traced.Started()) << traced.LastError();
  ASSERT_TRUE(traced.Reset());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // 1 s of chip time
  ASSERT_TRUE(traced.SendBreak(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  traced.Stop();
  std::ifstream file(trace_path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string trace = text.str();
  EXPECT_NE(trace.find("reset into bootstrap mode (command)"), std::string::npos) << trace;
  EXPECT_NE(trace.find("sci tx break"), std::string::npos) << trace;
  EXPECT_NE(trace.find("sci rx 00 framing error"), std::string::npos) << trace;
  EXPECT_NE(trace.find("host rx 00 at 9600 baud framing error"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" ms  "), std::string::npos);
  unlink(trace_path.c_str());
}

}  // namespace
}  // namespace morva::sim
