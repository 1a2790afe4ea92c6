#pragma once
// The application's data directory: $XDG_DATA_HOME/<bundle id>, or ~/.local/share/<bundle id>.
// It holds the vault, the installation id and the engine's memory, so it is the person's alone:
// the folder 0700 and every file in it 0600. Any thread.
#include <filesystem>
#include <optional>
#include <system_error>

namespace tessaline {

std::optional<std::filesystem::path> applicationDataDirectory();

// Creates `dir` when missing, makes it 0700 and takes every other right from the files in it
// (left 0600 at most; links are not followed). The error of creating or closing the folder.
std::error_code preparePrivateFolder(const std::filesystem::path& dir);

// Creates `file` empty with mode 0600 when it does not exist yet, so that what is written into
// it (and a database's -wal and -shm files, which take its mode) is never readable by others.
std::error_code createPrivateFile(const std::filesystem::path& file);

}  // namespace tessaline
