// Running suggested commands through the real zsh: what comes back for each kind of command,
// the refusals, the time limit (shortened here) and that nothing a run started outlives it when
// the time runs out or the program ends mid-run.
#include "command_runner/command_runner.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/vault_fixture.hpp"

namespace tessaline::testing {
namespace {

using namespace std::chrono_literals;

// Short limits, so the time-limit cases take a second rather than two minutes.
CommandLimits quick() {
  CommandLimits limits;
  limits.timeLimit = 1500ms;
  limits.readerGrace = 300ms;
  return limits;
}

// Points HOME at a fresh folder for the test's life.
class HomeFolder {
 public:
  HomeFolder() {
    if (const char* home = std::getenv("HOME")) saved_ = home;
    ::setenv("HOME", dir_.path().c_str(), 1);
  }
  ~HomeFolder() {
    if (saved_) {
      ::setenv("HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  HomeFolder(const HomeFolder&) = delete;
  HomeFolder& operator=(const HomeFolder&) = delete;
  std::filesystem::path path() const { return std::filesystem::canonical(dir_.path()); }

 private:
  TempDir dir_;
  std::optional<std::string> saved_;
};

// True once the process has ended (gone, or a zombie nobody has collected yet).
bool ends(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) return true;
    const auto close = text.rfind(')');
    if (close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z') {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The pid a command wrote into `file`, waiting for it to be written.
pid_t pidIn(const std::filesystem::path& file) {
  for (int i = 0; i < 300; ++i) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(10ms);
  }
  return 0;
}

std::string refusal(const std::string& command, const CommandLimits& limits = {}) {
  try {
    runCommand(command, limits);
  } catch (const base::CodedError& e) {
    EXPECT_EQ(e.code, "vault_error");
    return e.message;
  }
  return "(it ran)";
}

TEST(CommandRunner, GivesBackWhatTheCommandPrintedAndHowItEnded) {
  HomeFolder home;
  struct Case {
    const char* command;
    std::optional<int> exitCode;
    std::string output;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"echo hello", 0, "hello"},
      {"echo only-errors >&2; exit 4", 4, "only-errors"},
      {"echo out; echo err >&2", 0, "out\nerr"},
      {"printf 'kept  \\n\\n\\t'", 0, "kept"},
      {"true", 0, ""},
      {"false", 1, ""},
      {"cat; echo read-nothing", 0, "read-nothing"},  // standard input is the null device
      {"printf 'a\\377b\\300'", 0, "a" + replacement + "b" + replacement},
      {"kill -9 $$", std::nullopt, ""},
      {"  echo trimmed  \n", 0, "trimmed"},
  };
  for (const Case& c : cases) {
    const CommandResult result = runCommand(c.command, quick());
    EXPECT_EQ(result.exitCode, c.exitCode) << c.command;
    EXPECT_EQ(result.output, c.output) << c.command;
    EXPECT_FALSE(result.truncated) << c.command;
    EXPECT_FALSE(result.timedOut) << c.command;
  }
}

TEST(CommandRunner, RunsInTheHomeFolderOrTheTemporaryFolderWithoutOne) {
  HomeFolder home;
  EXPECT_EQ(runCommand("pwd -P", quick()).output, home.path().string());

  ::unsetenv("HOME");
  EXPECT_EQ(runCommand("pwd -P", quick()).output,
            std::filesystem::canonical(std::filesystem::temp_directory_path()).string());
}

TEST(CommandRunner, KeepsTheFirstFortyThousandBytesOfEachStream) {
  HomeFolder home;
  const CommandResult big = runCommand("head -c 100000 /dev/zero | tr '\\0' a", quick());
  EXPECT_EQ(big.output, std::string(kCommandOutputKeptBytes, 'a'));
  EXPECT_TRUE(big.truncated);
  EXPECT_EQ(big.exitCode, 0);

  const CommandResult both = runCommand(
      "head -c 50000 /dev/zero | tr '\\0' o; head -c 50000 /dev/zero | tr '\\0' e >&2", quick());
  EXPECT_EQ(both.output, std::string(kCommandOutputKeptBytes, 'o') + "\n" +
                             std::string(kCommandOutputKeptBytes, 'e'));
  EXPECT_TRUE(both.truncated);

  const CommandResult exact = runCommand("head -c 40000 /dev/zero | tr '\\0' x", quick());
  EXPECT_EQ(exact.output.size(), kCommandOutputKeptBytes);
  EXPECT_FALSE(exact.truncated);
}

TEST(CommandRunner, StopsTheWholeGroupWhenTheTimeRunsOut) {
  HomeFolder home;
  const auto started = std::chrono::steady_clock::now();
  const CommandResult result =
      runCommand("echo before; sleep 300 & echo $! > child.pid; sleep 300", quick());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitCode, std::nullopt);
  EXPECT_EQ(result.output, "before");
  const pid_t child = pidIn(home.path() / "child.pid");
  ASSERT_GT(child, 0);
  EXPECT_TRUE(ends(child));
}

TEST(CommandRunner, DoesNotWaitForABackgroundProcessHoldingThePipe) {
  HomeFolder home;
  const auto started = std::chrono::steady_clock::now();
  const CommandResult result = runCommand("echo hi; sleep 30 & echo $! > held.pid", quick());
  // Far less than the 30 s the background process holds the pipe for, on a loaded machine too.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  // The stream still held open at the end of the grace contributes nothing.
  EXPECT_EQ(result.output, "");
  EXPECT_FALSE(result.truncated);
  const pid_t held = pidIn(home.path() / "held.pid");
  ASSERT_GT(held, 0);
  ::kill(held, SIGKILL);
}

TEST(CommandRunner, RefusesWhatCannotBeRun) {
  HomeFolder home;
  EXPECT_EQ(refusal(""), kNoCommand);
  EXPECT_EQ(refusal(" \n\t "), kNoCommand);
  EXPECT_EQ(refusal(": " + std::string(1999, 'x')), kCommandTooLong);

  // Characters, not bytes: two thousand two-byte characters still run.
  std::string longest = ": ";
  for (int i = 0; i < 1998; ++i) longest += "\xC3\xA9";
  EXPECT_EQ(runCommand(longest, quick()).exitCode, 0);

  CommandLimits noShell = quick();
  noShell.shell = (home.path() / "no-such-shell").string();
  EXPECT_EQ(refusal("echo hi", noShell),
            std::string(kCommandNotStarted) + "No such file or directory");
}

// The program ends while a command runs: a copy of this test process runs one and is then
// ended as the window or a signal would end it; nothing the command started may remain.
pid_t abandonedRun(const std::filesystem::path& pidFile, bool exitNormally) {
  const pid_t copy = ::fork();
  if (copy == 0) {
    std::thread run([] { runCommand("sleep 300 & echo $! > child.pid; sleep 300", quick()); });
    run.detach();
    if (exitNormally) {
      pidIn(pidFile);
      std::this_thread::sleep_for(200ms);  // the run has guarded its group by now
      std::exit(0);
    }
    ::pause();
    ::_exit(0);
  }
  return copy;
}

TEST(CommandRunner, KillsARunAbandonedWhenTheProgramEnds) {
  for (bool exitNormally : {true, false}) {
    HomeFolder home;
    const auto pidFile = home.path() / "child.pid";
    const pid_t copy = abandonedRun(pidFile, exitNormally);
    ASSERT_GT(copy, 0);
    const pid_t child = pidIn(pidFile);
    ASSERT_GT(child, 0) << exitNormally;
    std::this_thread::sleep_for(200ms);  // the run has guarded its group by now
    if (!exitNormally) ::kill(copy, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    if (!exitNormally) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    }
    EXPECT_TRUE(ends(child)) << exitNormally;
    ::kill(child, SIGKILL);
  }
}

}  // namespace
}  // namespace tessaline::testing
