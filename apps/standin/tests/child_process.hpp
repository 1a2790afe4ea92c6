#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace standin::testing {

// A program run by a test, in `dir`, with extra environment, its output in `log`; stopped
// (SIGTERM, then SIGKILL) and reaped when destroyed.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& dir,
               const std::map<std::string, std::string>& env, const std::filesystem::path& log);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A loopback port nobody listens on at the moment of asking.
int freePort();

// Waits until `GET path` on the port answers, up to `seconds`.
bool waitForHttp(int port, const std::string& path, int seconds);

}  // namespace standin::testing
