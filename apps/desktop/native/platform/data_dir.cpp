#include "platform/data_dir.hpp"

#include <cstdlib>

#include "app_config.hpp"

namespace tessaline {

std::optional<std::filesystem::path> applicationDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / kBundleId;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / kBundleId;
  }
  return std::nullopt;
}

}  // namespace tessaline
