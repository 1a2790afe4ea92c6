#pragma once
// Starting a program of the build as a child process that announces itself on its first line
// of standard output (a stand-in's or a served host's address), for the tests that talk to it.
#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tessaline::testing {

struct StartedChild {
  pid_t pid = -1;
  std::string firstLine;  // may be cut short or empty when the child failed to start
};

// This process's environment without the variables whose names start with `prefix`.
inline std::vector<std::string> environmentWithout(const std::string& prefix) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!text.starts_with(prefix)) environment.push_back(text);
  }
  return environment;
}

// Starts `argv` (the program first) with exactly `environment`, and waits up to `waitMs` for
// its first line.
inline StartedChild startWithFirstLine(std::vector<std::string> argv,
                                       std::vector<std::string> environment, int waitMs) {
  // Everything the child needs is made before fork, so the child only calls exec.
  std::vector<char*> args;
  for (std::string& text : argv) args.push_back(text.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("no pipe");
  StartedChild child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  pollfd watch{out[0], POLLIN, 0};
  while (child.firstLine.find('\n') == std::string::npos && poll(&watch, 1, waitMs) > 0) {
    char buffer[512];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    child.firstLine.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  return child;
}

}  // namespace tessaline::testing
