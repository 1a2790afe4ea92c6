#pragma once
// Runs the real tessaline-engine binary with its standard input and output on pipes.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

// The parameters of "document.process" reading `path` with image reading allowed, as the host
// sends them for Global memory.
inline nlohmann::json documentProcessParams(const std::string& path) {
  return nlohmann::json{{"path", path},
                        {"mode", "fast"},
                        {"allowOcr", true},
                        {"protectedTerms", nlohmann::json::array()},
                        {"termsScope", nullptr}};
}

class EngineProcess {
 public:
  EngineProcess() {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execl(TESSALINE_ENGINE_BIN, TESSALINE_ENGINE_BIN, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toEngine_ = in[1];
    fromEngine_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~EngineProcess() {
    closeInput();
    if (fromEngine_ >= 0) close(fromEngine_);
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

  void send(const std::string& line) {
    std::string data = line + "\n";
    std::size_t off = 0;
    while (off < data.size()) {
      const ssize_t n = write(toEngine_, data.data() + off, data.size() - off);
      if (n <= 0) throw std::runtime_error("write to engine failed");
      off += static_cast<std::size_t>(n);
    }
  }

  // The next line the engine writes, or "" at end of output.
  std::string readLine() {
    for (;;) {
      const auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      char chunk[65536];
      const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Sends one request and returns its reply, passing over the notification lines (progress)
  // written before it, as any reader of the protocol may.
  nlohmann::json request(const std::string& method, const nlohmann::json& params) {
    const long id = ++counter_;
    send(nlohmann::json{{"id", id}, {"method", method}, {"params", params}}.dump());
    for (;;) {
      const auto reply = nlohmann::json::parse(readLine());
      if (!reply.contains("id")) continue;
      if (reply.value("id", -1L) != id) throw std::runtime_error("reply id mismatch");
      return reply;
    }
  }

  // An id for a request a test writes itself with send().
  long takeId() { return ++counter_; }
  pid_t pid() const { return pid_; }

  // Result of a request that must succeed.
  nlohmann::json call(const std::string& method, const nlohmann::json& params) {
    const auto reply = request(method, params);
    if (reply.value("ok", false) != true) throw std::runtime_error(reply.dump());
    return reply["result"];
  }

  void closeInput() {
    if (toEngine_ >= 0) close(toEngine_);
    toEngine_ = -1;
  }

  // Closes this side's end of the engine's output, as a host that goes away does.
  void closeOutput() {
    if (fromEngine_ >= 0) close(fromEngine_);
    fromEngine_ = -1;
  }

  // Waits for the engine to end and returns its exit status (-1 when killed by a signal).
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  std::string buffer_;
  long counter_ = 0;
};
