/*
 * Finds the application's data folder from the environment and narrows the rights on it and on the
 * files directly inside.
 */
#include "system/data_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/app_config.hpp"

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

std::error_code preparePrivateFolder(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return ec;
  // Needed even after creation: create_directories leaves an existing folder's mode alone and
  // gives new ones the default.
  if (::chmod(dir.c_str(), S_IRWXU) != 0) return {errno, std::generic_category()};
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    std::error_code entryError;
    // is_regular_file follows links, so links are skipped separately; otherwise the permissions of
    // their targets would be changed.
    if (!entry.is_regular_file(entryError) || entry.is_symlink(entryError)) continue;
    const fs::perms perms = entry.symlink_status(entryError).permissions();
    // Rights are only taken away: 0644 becomes 0600, while 0400 stays as it is.
    const fs::perms kept = perms & (fs::perms::owner_read | fs::perms::owner_write);
    if (perms != kept) fs::permissions(entry.path(), kept, fs::perm_options::replace, entryError);
  }
  return {};
}

std::error_code createPrivateFile(const std::filesystem::path& file) {
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  // O_EXCL makes an existing file report EEXIST, which counts as success; its content and mode are
  // left untouched.
  if (fd < 0)
    return errno == EEXIST ? std::error_code() : std::error_code(errno, std::generic_category());
  ::close(fd);
  return {};
}

}  // namespace tessaline
