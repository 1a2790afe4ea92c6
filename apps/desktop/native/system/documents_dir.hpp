#pragma once
// The person's documents folder as their desktop names it: XDG_DOCUMENTS_DIR in the user-dirs
// file ($XDG_CONFIG_HOME/user-dirs.dirs, or ~/.config/user-dirs.dirs), read the way
// xdg-user-dirs writes it. Any thread; reads the environment and one small file.
#include <filesystem>
#include <optional>
#include <string_view>

namespace tessaline {

// The folder the user-dirs text `userDirs` names for documents, "$HOME" standing for `home`;
// none when it names none, or names it in a form the format does not allow (a relative path).
std::optional<std::filesystem::path> documentsFolderIn(std::string_view userDirs,
                                                       const std::filesystem::path& home);

// The documents folder named by this session's user-dirs file, else ~/Documents, else the home
// folder; none without a home. The folder is not checked for being there.
std::optional<std::filesystem::path> documentsFolder();

}  // namespace tessaline
