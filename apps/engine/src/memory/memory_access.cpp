#include "memory/memory_access.hpp"

#include <openssl/crypto.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "protocol/method_table.hpp"

namespace engine {

namespace {

// The key on the descriptor the variable names, read to its end; the descriptor is closed and
// the variable removed whatever it held. Standard input, output and error are never taken.
std::optional<std::string> takeHandedKey() {
  const char* named = std::getenv(kMemoryKeyFdVariable);
  if (named == nullptr) return std::nullopt;
  const std::string text(named);
  ::unsetenv(kMemoryKeyFdVariable);
  int fd = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (ec != std::errc() || end != text.data() + text.size() || fd <= STDERR_FILENO) {
    return std::nullopt;
  }

  // A key is 64 digits: anything much longer is not one, and is not read further.
  constexpr std::size_t kMost = 256;
  std::string key;
  char chunk[128];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    key.append(chunk, static_cast<std::size_t>(got));
    if (key.size() > kMost) break;
  }
  OPENSSL_cleanse(chunk, sizeof chunk);
  ::close(fd);
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
  if (key.empty() || key.size() > kMost) {
    OPENSSL_cleanse(key.data(), key.size());
    return std::nullopt;
  }
  return key;
}

}  // namespace

MemorySettings MemorySettings::fromEnvironment() {
  MemorySettings settings;
  if (const char* dir = std::getenv(kDataDirVariable); dir && *dir) settings.dataDir = dir;
  settings.keyHex = takeHandedKey();
  return settings;
}

MemoryAccess::MemoryAccess(MemorySettings settings) : settings_(std::move(settings)) {}

MemoryAccess::~MemoryAccess() {
  if (settings_.keyHex) OPENSSL_cleanse(settings_.keyHex->data(), settings_.keyHex->size());
}

MemoryStore& MemoryAccess::store() {
  std::lock_guard lock(mutex_);
  if (store_) return *store_;
  if (!settings_.dataDir) {
    throw MethodError(
        "The engine was not told where to keep its memory, so it cannot remember anything. "
        "Restart Tessaline and try again.");
  }
  std::error_code ec;
  const bool existed = std::filesystem::exists(*settings_.dataDir, ec);
  if (!existed && std::filesystem::create_directories(*settings_.dataDir, ec)) {
    // A folder the engine makes itself is private to this user; the host's own keeps its rights.
    std::filesystem::permissions(*settings_.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  }
  if (ec || !std::filesystem::is_directory(*settings_.dataDir, ec)) {
    throw MethodError(
        "The engine's data folder could not be created, so it cannot remember anything.");
  }
  const std::filesystem::path file = *settings_.dataDir / kMemoryFileName;
  if (!settings_.keyHex) {
    throw MethodError(
        "The engine's memory is locked because no key was given for it, so nothing was read or "
        "remembered. Restart Tessaline and try again.");
  }
  store_ = MemoryStore::open(file, *settings_.keyHex);
  return *store_;
}

}  // namespace engine
