#pragma once
// Finds or makes the vault key, opens the vault file with it, proves the key, and prepares it.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "system/key_store.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

struct OpenedVault {
  Connection connection;
  VaultKey key;
};

// Either the open vault or the failure text that ends start-up.
using OpenVaultResult = std::variant<OpenedVault, std::string>;

OpenVaultResult openVault(const std::optional<std::filesystem::path>& dataDir, KeyStore& keys);

// Steps three to eight of open-vault on one file with a key already found: the folder made,
// the file opened (created when missing), keyed, the key proved, the pragmas set and the schema
// run. The connection, or the failure text with the open-vault prefix.
std::variant<Connection, std::string> openVaultFile(const std::filesystem::path& file,
                                                    const VaultKey& key);

// The vault file inside the data directory.
std::filesystem::path vaultFilePath(const std::filesystem::path& dataDir);

// SQLCipher's raw-key form: x'<64 lowercase hex digits>'.
std::string keyedForm(const VaultKey& key);

}  // namespace tessaline
