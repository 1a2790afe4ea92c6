#include "updater/archive_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tessaline {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxUnpackedBytes = 4ull << 30;

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

// The entry's path below the archive's top folder, or nullopt when it could leave the target
// ("..", an absolute path) or names another top folder than the first entry did.
std::optional<fs::path> innerPath(const std::string& name, std::string& top) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  if (name.empty() || name.front() == '/') return std::nullopt;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  if (parts.empty()) return fs::path();
  if (top.empty()) top = parts.front();
  if (parts.front() != top) return std::nullopt;
  fs::path inner;
  for (std::size_t i = 1; i < parts.size(); ++i) inner /= parts[i];
  return inner;
}

bool writeEntry(archive* in, const fs::path& target, mode_t mode, std::uintmax_t& total) {
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      (mode & 0755) | 0600);
  if (fd < 0) return false;
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  bool ok = true;
  int rc;
  while ((rc = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
    total += size;
    if (total > kMaxUnpackedBytes ||
        pwrite(fd, block, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) {
      ok = false;
      break;
    }
  }
  ok = ok && rc == ARCHIVE_EOF;
  return close(fd) == 0 && ok;
}

bool unpack(const fs::path& archivePath, const fs::path& into) {
  std::unique_ptr<archive, ArchiveFree> in(archive_read_new());
  if (!in) return false;
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  if (archive_read_open_filename(in.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK) {
    return false;
  }
  std::error_code ec;
  if (!fs::create_directory(into, ec)) return false;
  std::string top;
  std::uintmax_t total = 0;
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) return false;
    auto inner = innerPath(name, top);
    if (!inner) return false;
    const fs::path target = into / *inner;
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        fs::create_directories(target, ec);
        if (ec) return false;
        break;
      case AE_IFREG:
        // Parent folders come before their files in a well-formed archive; a missing one
        // is made, never a path through anything but a real folder.
        if (inner->empty()) return false;
        fs::create_directories(target.parent_path(), ec);
        if (ec || !writeEntry(in.get(), target, archive_entry_perm(entry), total)) return false;
        break;
      default:
        return false;  // links, devices and the like have no place in the program's folder
    }
  }
  return rc == ARCHIVE_EOF && !top.empty();
}

bool isPersonalInstall(const fs::path& folder) {
  std::ifstream kind(folder / kInstallKindFile);
  std::string word;
  return kind >> word && word == "archive";
}

}  // namespace

std::optional<fs::path> personalInstallFolder(const fs::path& executableDir) {
  if (executableDir.filename() != "bin") return std::nullopt;
  const fs::path folder = executableDir.parent_path();
  if (!isPersonalInstall(folder)) return std::nullopt;
  if (access(folder.c_str(), W_OK) != 0 || access(folder.parent_path().c_str(), W_OK) != 0) {
    return std::nullopt;
  }
  return folder;
}

bool installArchive(const fs::path& archive, const fs::path& installFolder,
                    const fs::path& staging) {
  const fs::path unpacked = staging / "unpacked";
  if (!unpack(archive, unpacked) || !isPersonalInstall(unpacked) ||
      access((unpacked / kInstalledProgram).c_str(), X_OK) != 0) {
    return false;
  }
  // One step: the new folder takes the install's name and the old one the staging name.
  return renameat2(AT_FDCWD, unpacked.c_str(), AT_FDCWD, installFolder.c_str(), RENAME_EXCHANGE) ==
         0;
}

}  // namespace tessaline
