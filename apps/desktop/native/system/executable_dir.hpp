#pragma once
// The folder of the running program, which the engine candidates are looked for beside.
#include <filesystem>

namespace tessaline {

// The folder holding the program that `selfLink` names (the process's own "/proc/self/exe"
// by default), or an empty path when the link cannot be read. There is no fallback to the
// current folder: a program started from a downloaded folder must not pick up an engine that
// happens to lie there.
std::filesystem::path executableDir(const std::filesystem::path& selfLink = "/proc/self/exe");

}  // namespace tessaline
