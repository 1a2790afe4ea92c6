/*
 * Reads where the link points, without following further links, and takes that path's parent. A
 * relative target also gives an empty path.
 */
#include "system/executable_dir.hpp"

#include <system_error>

namespace tessaline {

std::filesystem::path executableDir(const std::filesystem::path& selfLink) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink(selfLink, ec);
  if (ec || !self.is_absolute()) return {};
  return self.parent_path();
}

}  // namespace tessaline
