#include "command_runner/command_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/trim.hpp"
#include "base/utf8.hpp"
#include "command_runner/command_text.hpp"
#include "command_runner/running_groups.hpp"
#include "common/host_error.hpp"
#include "common/spawn_setup.hpp"

extern char** environ;

namespace tessaline {

namespace {

using Clock = std::chrono::steady_clock;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// One captured stream: the first kCommandOutputKeptBytes of it, read to its end.
struct Capture {
  int fd = -1;
  std::string kept;
  bool cut = false;

  // Reads one piece; false once the stream has ended (or failed, which ends it too).
  bool readPiece() {
    std::array<char, kCommandReadPieceBytes> piece;
    ssize_t got = ::read(fd, piece.data(), piece.size());
    while (got < 0 && errno == EINTR) got = ::read(fd, piece.data(), piece.size());
    if (got <= 0) {
      closeFd(fd);
      return false;
    }
    const auto size = static_cast<std::size_t>(got);
    const std::size_t room = kCommandOutputKeptBytes - kept.size();
    if (size > room) cut = true;
    kept.append(piece.data(), std::min(size, room));
    return true;
  }
};

std::string workingFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : temp.string();
}

std::string controlCharacterRefusal(std::uint32_t c) {
  char code[8];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return std::string(kCommandHasControl) + " (" + code + ")";
}

std::string startFailure(int error) {
  return std::string(kCommandNotStarted) + std::strerror(error);
}

// Starts the shell in a new process group led by itself, with standard input from the null
// device and both output streams into pipes. Returns the shell's pid; throws when it failed.
pid_t startShell(const CommandLimits& limits, const std::string& command, Capture& out,
                 Capture& err) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec, so no other program the host starts holds these pipes open.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) throw vaultError(startFailure(errno));
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    throw vaultError(startFailure(error));
  }

  const std::string folder = workingFolder();
  SpawnSetup setup;
  // The shell starts with no signal blocked or ignored, whatever the host does with them.
  sigset_t none;
  sigset_t every;
  sigemptyset(&none);
  sigfillset(&every);
  sigdelset(&every, SIGKILL);
  sigdelset(&every, SIGSTOP);
  int failed = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  if (failed == 0) failed = posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], 1);
  if (failed == 0) failed = posix_spawn_file_actions_adddup2(&setup.actions, errPipe[1], 2);
  if (failed == 0) failed = posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
  if (failed == 0) failed = posix_spawnattr_setpgroup(&setup.attributes, 0);
  if (failed == 0) failed = posix_spawnattr_setsigmask(&setup.attributes, &none);
  if (failed == 0) failed = posix_spawnattr_setsigdefault(&setup.attributes, &every);
  if (failed == 0) {
    failed = posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  std::string shell = limits.shell;
  std::string flags = "-lc";
  std::string text = command;
  std::array<char*, 4> argv{shell.data(), flags.data(), text.data(), nullptr};
  pid_t pid = -1;
  // glibc reports a failed exec (a missing shell) here rather than in the child.
  if (failed == 0) {
    failed =
        ::posix_spawn(&pid, shell.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (failed != 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    throw vaultError(startFailure(failed));
  }
  out.fd = outPipe[0];
  err.fd = errPipe[0];
  return pid;
}

std::string decoded(const std::string& bytes) {
  std::string text = base::repairUtf8(bytes);
  text.erase(text.find_last_not_of(base::kAsciiSpace) + 1);
  return text;
}

int millisecondsUntil(Clock::time_point moment) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

}  // namespace

CommandResult runCommand(std::string_view command, const CommandLimits& limits) {
  const std::string trimmed = base::trimmed(command);
  if (trimmed.empty()) throw vaultError(kNoCommand);
  std::string repaired;
  if (base::countCodePoints(base::validUtf8(trimmed, repaired)) > kMaxCommandCharacters) {
    throw vaultError(kCommandTooLong);
  }
  // The shell takes a C string, so a NUL would cut the command short of what was approved; other
  // control characters show differently from what they do.
  if (const auto control = firstControlCharacter(trimmed)) {
    throw vaultError(controlCharacterRefusal(*control));
  }

  Capture out;
  Capture err;
  const pid_t shell = startShell(limits, trimmed, out, err);
  guardProcessGroup(shell);
  // Tells when the shell ends without polling; a kernel without it falls back to a short tick.
  int shellEnded = static_cast<int>(::syscall(SYS_pidfd_open, shell, 0));

  CommandResult result;
  const auto deadline = Clock::now() + limits.timeLimit;
  bool running = true;
  Clock::time_point graceEnds;
  auto ended = [&](int status) {
    running = false;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    closeFd(shellEnded);
    graceEnds = Clock::now() + limits.readerGrace;
  };

  while (out.fd >= 0 || err.fd >= 0 || running) {
    if (running && Clock::now() >= deadline) {
      // The whole group, so whatever the command started goes too; then the shell itself.
      ::kill(-shell, SIGKILL);
      ::kill(shell, SIGKILL);
      int status = 0;
      while (::waitpid(shell, &status, 0) < 0 && errno == EINTR) {
      }
      result.timedOut = true;
      ended(status);
      result.exitCode.reset();
    }
    if (!running && Clock::now() >= graceEnds) break;

    std::vector<pollfd> watched;
    for (int fd : {out.fd, err.fd, shellEnded}) {
      if (fd >= 0) watched.push_back({fd, POLLIN, 0});
    }
    int wait = millisecondsUntil(running ? deadline : graceEnds);
    if (running && shellEnded < 0) wait = std::min(wait, 50);
    if (::poll(watched.data(), watched.size(), wait) < 0 && errno != EINTR) break;

    for (const pollfd& entry : watched) {
      if (entry.revents == 0 || entry.fd == shellEnded) continue;
      Capture& capture = entry.fd == out.fd ? out : err;
      capture.readPiece();
    }
    if (running) {
      int status = 0;
      if (::waitpid(shell, &status, WNOHANG) == shell) ended(status);
    }
  }

  releaseProcessGroup(shell);
  closeFd(shellEnded);
  // A stream still open after the grace (a background process holds it) gives nothing.
  for (Capture* capture : {&out, &err}) {
    if (capture->fd >= 0) {
      closeFd(capture->fd);
      capture->kept.clear();
      capture->cut = false;
    }
  }

  const std::string stdoutText = decoded(out.kept);
  const std::string stderrText = decoded(err.kept);
  if (stderrText.empty()) {
    result.output = stdoutText;
  } else if (stdoutText.empty()) {
    result.output = stderrText;
  } else {
    result.output = stdoutText + "\n" + stderrText;
  }
  result.truncated = out.cut || err.cut;
  return result;
}

}  // namespace tessaline
