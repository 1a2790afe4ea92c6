#include "memory/memory_access.hpp"

#include <openssl/crypto.h>

#include <cstdlib>
#include <system_error>

#include "protocol/method_table.hpp"

namespace engine {

MemorySettings MemorySettings::fromEnvironment() {
  MemorySettings settings;
  if (const char* dir = std::getenv(kDataDirVariable); dir && *dir) settings.dataDir = dir;
  if (char* key = std::getenv(kMemoryKeyVariable)) {
    if (*key) settings.keyHex = std::string(key);
    OPENSSL_cleanse(key, std::char_traits<char>::length(key));
    ::unsetenv(kMemoryKeyVariable);
  }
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
