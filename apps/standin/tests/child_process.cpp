/*
 * Runs helper programs for tests and finds out when they are ready. The usual order is to take a
 * port from `freePort`, pass it to a new `ChildProcess`, then call `waitForHttp` before sending
 * requests. The child leads its own process group so that destruction can stop its descendants
 * too.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace standin::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                           const std::map<std::string, std::string>& env,
                           const std::filesystem::path& log) {
  // Built before the fork, so the child has nothing to allocate here. The pointers borrow from
  // `argv`, and `execv` needs the closing null.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // `_exit` skips the exit handlers and buffered output that the child copied from the test
    // process.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    // Its own process group, so that node and anything it starts stop together.
    setpgid(0, 0);
    execv(args[0], args.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  // Signals the group and then the process itself, which covers a child that has not yet reached
  // `setpgid`.
  kill(-pid_, SIGTERM);
  kill(pid_, SIGTERM);
  // Allows about two seconds (100 rounds of 20 ms) for an orderly stop before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool ChildProcess::running() {
  // `waitpid` gives 0 only while the child is alive; its pid or -1 both count as not running.
  return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

int freePort() {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system to choose a free port, and `getsockname` then reads back which one it
  // chose.
  address.sin_port = 0;
  bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  close(sock);
  return ntohs(address.sin_port);
}

bool waitForHttp(int port, const std::string& path, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1, 0);
    // Any HTTP response counts, even a 404, because only the connection and the reply are tested.
    if (auto result = client.Get(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace standin::testing
