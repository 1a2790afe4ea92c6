#pragma once
// The store that keeps the vault key: one item found, added and updated by its service and
// account. The statuses mirror what a platform keychain reports, so open-vault can apply one
// rule set to every platform.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {

using Bytes = std::vector<std::uint8_t>;

struct KeyItemName {
  std::string service;
  std::string account;
};

// Fixed names of the vault key's item.
inline KeyItemName vaultKeyItem() {
  return {"Tessaline", "vault-master-key"};
}

// The local engine's memory file has a key of its own, kept as 64 hexadecimal digits.
inline KeyItemName engineMemoryKeyItem() {
  return {"Tessaline", "engine-memory-key"};
}

enum class KeyStoreStatus { Ok, NotFound, Duplicate, Failed };

struct KeyLookup {
  KeyStoreStatus status = KeyStoreStatus::Failed;
  // Present when the item was found and what came back was a data buffer.
  std::optional<Bytes> data;
};

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  virtual KeyLookup find(const KeyItemName& item) = 0;
  // Ok, Duplicate when the item exists already, or Failed.
  virtual KeyStoreStatus add(const KeyItemName& item, const Bytes& data) = 0;
  virtual KeyStoreStatus update(const KeyItemName& item, const Bytes& data) = 0;
};

}  // namespace tessaline
