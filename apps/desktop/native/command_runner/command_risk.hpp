#pragma once
// How much a suggested command can change, judged by what zsh will run: each program it names
// with its options, what it reads its code from, where its output goes. "read" only when every
// part is a known read-only program with known read-only options and nothing hides a name or
// builds code at run time; whatever is not understood is at least "change"; what can delete,
// overwrite, erase, stop or run downloaded, decoded or inline code is "danger". It reads the
// text only: a prompt for care, not a sandbox. Pure; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

enum class RiskLevel { Read, Change, Danger };

struct CommandRisk {
  RiskLevel level = RiskLevel::Read;
  // Why it is not "read", a phrase that follows "This command"; none for "read".
  std::optional<std::string> reason;
};

inline constexpr const char* kChangesFiles = "changes files or installed software";

CommandRisk assessCommand(std::string_view command);

// "read", "change" or "danger".
const char* riskLevelName(RiskLevel level);

}  // namespace tessaline
