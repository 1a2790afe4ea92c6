#include "engine/engine_child.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "common/spawn_setup.hpp"

extern char** environ;

namespace tessaline {

namespace {

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void waitFor(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The host's environment with `added` in place of any inherited entry of the same name.
std::vector<char*> childEnvironment(const std::vector<std::string>& added) {
  std::vector<char*> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view inherited(*entry);
    bool replaced = false;
    for (const std::string& own : added) {
      const std::size_t nameEnd = own.find('=');
      if (inherited.substr(0, nameEnd + 1) == std::string_view(own).substr(0, nameEnd + 1)) {
        replaced = true;
      }
    }
    if (!replaced) entries.push_back(*entry);
  }
  for (const std::string& own : added) entries.push_back(const_cast<char*>(own.c_str()));
  entries.push_back(nullptr);
  return entries;
}

bool writeAll(int fd, std::string_view rest) {
  while (!rest.empty()) {
    const ssize_t wrote = ::write(fd, rest.data(), rest.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// A pipe whose read end holds `secret`, a line break and then its end, or -1. The write end is
// closed before this returns; the read end is close-on-exec and never numbered
// kEngineMemoryKeyFd itself, so the child gets it only through the dup2 of its file actions.
int pipeHolding(std::string_view secret) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  // The key is far smaller than a pipe's buffer: the writes complete without a reader.
  const bool written = writeAll(ends[1], secret) && writeAll(ends[1], "\n");
  ::close(ends[1]);
  if (!written) {
    ::close(ends[0]);
    return -1;
  }
  if (ends[0] == kEngineMemoryKeyFd) {
    const int moved = ::fcntl(ends[0], F_DUPFD_CLOEXEC, kEngineMemoryKeyFd + 1);
    ::close(ends[0]);
    return moved;
  }
  return ends[0];
}

}  // namespace

EngineChild::EngineChild(pid_t pid, int input, int output)
    : pid_(pid), input_(input), outputFd_(output), output_(output) {}

std::unique_ptr<EngineChild> EngineChild::start(const EngineCandidate& candidate,
                                                const EngineEnvironment& environment) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path program = fs::absolute(candidate.program, ec);
  if (ec) return nullptr;

  // Close-on-exec, so other children the host starts never hold the engine's pipes open.
  int toChild[2];
  int fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return nullptr;
  }

  int keyFd = -1;
  if (!environment.memoryKey.empty()) {
    keyFd = pipeHolding(environment.memoryKey);
    if (keyFd < 0) {
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
      return nullptr;
    }
  }

  SpawnSetup setup;
  bool ready = posix_spawn_file_actions_adddup2(&setup.actions, toChild[0], 0) == 0 &&
               posix_spawn_file_actions_adddup2(&setup.actions, fromChild[1], 1) == 0 &&
               posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0) == 0;
  if (ready && keyFd >= 0) {
    ready = posix_spawn_file_actions_adddup2(&setup.actions, keyFd, kEngineMemoryKeyFd) == 0;
  }
  // The engine starts with no signals blocked and the default SIGPIPE, whatever the host uses.
  sigset_t none;
  sigset_t pipeOnly;
  sigemptyset(&none);
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  ready = ready && posix_spawnattr_setsigmask(&setup.attributes, &none) == 0 &&
          posix_spawnattr_setsigdefault(&setup.attributes, &pipeOnly) == 0 &&
          posix_spawnattr_setflags(&setup.attributes,
                                   POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;

  std::vector<std::string> argumentTexts;
  argumentTexts.push_back(program.string());
  for (const auto& argument : candidate.arguments) argumentTexts.push_back(argument);
  std::vector<char*> argv;
  for (auto& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  std::vector<char*> envp = childEnvironment(environment.variables);
  pid_t pid = -1;
  // glibc reports a failed exec here and reaps that short-lived child itself.
  bool started = ready && ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                        argv.data(), envp.data()) == 0;
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (keyFd >= 0) ::close(keyFd);
  if (!started) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    return nullptr;
  }
  return std::unique_ptr<EngineChild>(new EngineChild(pid, toChild[1], fromChild[0]));
}

EngineChild::~EngineChild() {
  closePipes();
  if (!reaped_) {
    // Waiting here could hold shutdown on an engine that ignores its closed input; the
    // process is collected whenever it ends.
    std::thread([pid = pid_] { waitFor(pid); }).detach();
  }
}

void EngineChild::closePipes() {
  closeFd(input_);
  closeFd(outputFd_);
}

bool EngineChild::write(std::string_view bytes) {
  if (input_ < 0) return false;
  // A write to an engine that has gone raises SIGPIPE for this thread; hold it back so the
  // failure arrives as EPIPE, then take the pending signal away before unblocking.
  sigset_t pipeOnly;
  sigset_t previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

  bool ok = true;
  bool brokenPipe = false;
  while (!bytes.empty()) {
    ssize_t wrote = ::write(input_, bytes.data(), bytes.size());
    if (wrote >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    } else if (errno != EINTR) {
      brokenPipe = errno == EPIPE;
      ok = false;
      break;
    }
  }

  if (brokenPipe && !alreadyPending) {
    timespec noWait{};
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

void EngineChild::kill() {
  closePipes();
  if (reaped_) return;
  ::kill(pid_, SIGKILL);
  waitFor(pid_);
  reaped_ = true;
}

}  // namespace tessaline
