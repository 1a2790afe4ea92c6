#pragma once
// The application's data directory: $XDG_DATA_HOME/<bundle id>, or ~/.local/share/<bundle id>.
#include <filesystem>
#include <optional>

namespace tessaline {

std::optional<std::filesystem::path> applicationDataDirectory();

}  // namespace tessaline
