#pragma once
// One running engine process with its two pipes.
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_candidates.hpp"
#include "engine/engine_environment.hpp"
#include "engine/line_reader.hpp"

namespace tessaline {

class EngineChild {
 public:
  // Starts the candidate with piped standard input and output, standard error discarded and
  // the host's environment, with `environment.variables` added over it; a memory key arrives
  // on descriptor kEngineMemoryKeyFd, a pipe holding only the key that no other program the
  // host starts can inherit. It runs in the host's own folder. nullptr when it could not be
  // started.
  static std::unique_ptr<EngineChild> start(const EngineCandidate& candidate,
                                            const EngineEnvironment& environment = {});

  // Closes the pipes without killing the process: an engine ends when its input closes.
  // It is reaped in the background once it has.
  ~EngineChild();
  EngineChild(const EngineChild&) = delete;
  EngineChild& operator=(const EngineChild&) = delete;

  // Writes all of `bytes` straight to the engine's input; false when the pipe failed
  // (a closed pipe reports here rather than raising SIGPIPE in the host).
  bool write(std::string_view bytes);
  LineReader& output() { return output_; }
  pid_t pid() const { return pid_; }

  // SIGKILL, then waits for the process so that nothing of it is left behind.
  void kill();

 private:
  EngineChild(pid_t pid, int input, int output);
  void closePipes();

  pid_t pid_;
  int input_;
  int outputFd_;
  LineReader output_;
  bool reaped_ = false;
};

}  // namespace tessaline
