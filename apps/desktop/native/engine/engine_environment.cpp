/*
 * Prepares the variables and the memory key for an engine about to start. With a memory folder,
 * engineEnvironment asks memoryKey, which looks in the key store and makes a key only after a
 * definite not-found and a disk search for older memory. Any doubt on that path ends in no key.
 * Key buffers used along the way are overwritten, and the returned copy stays until cleanse is
 * called.
 */
#include "engine/engine_environment.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <system_error>

#include "base/hex.hpp"

namespace tessaline {

namespace {

// Matches the engine's own file name for its memory.
constexpr const char* kMemoryFileName = "engine-memory.db";
constexpr std::size_t kKeyHexLength = 64;

bool isKeyHex(const Bytes& data) {
  if (data.size() != kKeyHexLength) return false;
  for (std::uint8_t c : data) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// Wipes the looked-up bytes even when they are rejected, which is why `found` is taken by
// non-const reference.
std::optional<std::string> keyFrom(KeyLookup& found) {
  std::optional<std::string> key;
  if (found.data && isKeyHex(*found.data)) key.emplace(found.data->begin(), found.data->end());
  if (found.data) OPENSSL_cleanse(found.data->data(), found.data->size());
  return key;
}

// Whether any memory file is on disk: in the folder given, beside the data directory's accounts
// (where memory was kept before accounts were kept apart) or in any account's folder.
bool anyMemoryFile(const std::filesystem::path& folder,
                   const std::optional<std::filesystem::path>& dataDir, std::error_code& ec) {
  // An error counts as a file being present: memory that can't be seen must not be given a new
  // key.
  if (std::filesystem::exists(folder / kMemoryFileName, ec) || ec) return true;
  if (!dataDir) return false;
  if (std::filesystem::exists(*dataDir / kMemoryFileName, ec) || ec) return true;
  const std::filesystem::path accounts = *dataDir / "accounts";
  if (!std::filesystem::is_directory(accounts, ec)) return static_cast<bool>(ec);
  for (const auto& entry : std::filesystem::directory_iterator(accounts, ec)) {
    if (std::filesystem::exists(entry.path() / kMemoryFileName, ec) || ec) return true;
  }
  return static_cast<bool>(ec);
}

std::optional<std::string> memoryKey(KeyStore& keys, const std::filesystem::path& folder,
                                     const std::optional<std::filesystem::path>& dataDir) {
  const KeyItemName item = engineMemoryKeyItem();
  KeyLookup found = keys.find(item);
  if (found.status == KeyStoreStatus::Ok) return keyFrom(found);
  // Any other failure may hide an existing key, so only a clear NotFound goes on to make one.
  if (found.status != KeyStoreStatus::NotFound) return std::nullopt;

  std::error_code ec;
  if (anyMemoryFile(folder, dataDir, ec)) return std::nullopt;

  std::array<unsigned char, 32> raw{};
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) return std::nullopt;
  // Two digits for each byte: 32 bytes give the 64 characters isKeyHex expects.
  std::string hex = base::lowercaseHex(raw);
  OPENSSL_cleanse(raw.data(), raw.size());
  Bytes secret(hex.begin(), hex.end());
  const KeyStoreStatus added = keys.add(item, secret);
  OPENSSL_cleanse(secret.data(), secret.size());
  // Stays empty if the add fails otherwise: memory written under an unsaved key could not be
  // opened at the next start.
  std::optional<std::string> key;
  if (added == KeyStoreStatus::Ok) {
    key = hex;
  } else if (added == KeyStoreStatus::Duplicate) {
    // Another copy of Tessaline made one first: use theirs.
    KeyLookup again = keys.find(item);
    if (again.status == KeyStoreStatus::Ok) key = keyFrom(again);
  }
  OPENSSL_cleanse(hex.data(), hex.size());
  return key;
}

}  // namespace

EngineEnvironment engineEnvironment(KeyStore& keys,
                                    const std::optional<std::filesystem::path>& memoryFolder,
                                    const std::optional<std::filesystem::path>& dataDir) {
  EngineEnvironment out;
  std::optional<std::string> key;
  out.variables.push_back("TESSALINE_ENGINE_DATA_DIR=" +
                          (memoryFolder ? memoryFolder->string() : std::string()));
  if (memoryFolder) key = memoryKey(keys, *memoryFolder, dataDir);
  // Set also when empty, so a descriptor number inherited from the host's own environment is
  // never read as the key.
  out.variables.push_back(std::string(kEngineMemoryKeyFdVariable) + "=" +
                          (key ? std::to_string(kEngineMemoryKeyFd) : ""));
  if (key) {
    out.memoryKey = *key;
    OPENSSL_cleanse(key->data(), key->size());
  }
  return out;
}

// Call this only after EngineChild::start has returned, since it reads both members. Overwriting
// comes before clear(), which by itself leaves the old bytes in memory.
void EngineEnvironment::cleanse() {
  for (std::string& entry : variables) OPENSSL_cleanse(entry.data(), entry.size());
  variables.clear();
  OPENSSL_cleanse(memoryKey.data(), memoryKey.size());
  memoryKey.clear();
}

}  // namespace tessaline
