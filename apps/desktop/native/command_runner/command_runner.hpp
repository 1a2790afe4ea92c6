#pragma once
// Running a command an answer suggested, after the person clicked Run: zsh as a login shell
// ("-lc"), in the person's home folder, with no input, in a process group of its own that is
// killed whole when the time runs out or the program ends mid-run.
//
// Threads: runCommand blocks its caller (a worker thread) for as long as the command runs, at
// most the time limit plus the readers' grace; any number may run at once. Errors: the refusals
// below are thrown as base::CodedError with the code "vault_error"; anything that goes wrong inside
// the shell is a result with a non-zero exit code, never an error.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/coded_error.hpp"

namespace tessaline {

inline constexpr std::size_t kMaxCommandCharacters = 2000;
inline constexpr std::size_t kCommandOutputKeptBytes = 40000;
inline constexpr std::size_t kCommandReadPieceBytes = 8192;

inline constexpr const char* kNoCommand = "there is no command to run";
inline constexpr const char* kCommandTooLong = "that command is too long to run";
inline constexpr const char* kCommandNotStarted = "the command could not be started: ";
// Followed by the character's code, " (U+0000)".
inline constexpr const char* kCommandHasControl =
    "that command holds a control character that would run differently from how it is shown";

struct CommandResult {
  std::optional<int> exitCode;  // none when a signal (the time limit included) ended the shell
  std::string output;           // valid UTF-8, trailing white space removed
  bool truncated = false;       // either stream had more than was kept
  bool timedOut = false;
};

// The limits of one run; tests shorten them.
struct CommandLimits {
  std::chrono::milliseconds timeLimit{std::chrono::seconds(120)};
  // How long the output readers may still take once the shell has ended; a stream still open
  // after it (a background process holding the pipe) contributes nothing.
  std::chrono::milliseconds readerGrace{std::chrono::seconds(2)};
  // The shell; the person's zsh unless a test names another.
  std::string shell = "/bin/zsh";
};

// Trims `command` and runs it. Throws base::CodedError for an empty command, one of more than
// kMaxCommandCharacters characters, one holding a control character other than tab and line
// feed, or a shell that could not be started.
CommandResult runCommand(std::string_view command, const CommandLimits& limits = {});

}  // namespace tessaline
