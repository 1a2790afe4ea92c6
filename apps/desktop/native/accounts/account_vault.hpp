#pragma once
// Each account's own vault. The device vault (opened at start-up) keeps only what belongs to
// this computer: the session of whoever is signed in. Everything a person keeps (workspaces,
// documents and their maps, conversations and turns, hidden words, settings, own keys) lives in
// a vault file of the same schema and the same key in a folder of its own, named by a hash of
// the account, and is opened only while that account is signed in. The engine's memory file
// lives in the same folder.
#include <filesystem>
#include <string>

#include "privacy/scope_values.hpp"
#include "vault/slot.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

struct OpenAccount {
  std::string id;  // accountIdFor: 64 lowercase hexadecimal digits
  std::filesystem::path folder;
  Connection connection;
  // What the account's documents hide, unsealed once for its questions; goes with the account.
  KeptValues kept;
};
using AccountSlot = Slot<OpenAccount>;

// The account's folder name: SHA-256 of the user pool and the Cognito subject, in hex. The same
// person always gets the same folder; the name tells nothing about who it is.
std::string accountIdFor(const std::string& userPoolId, const std::string& subject);

// The data directory's "accounts" folder, where every account folder lives.
std::filesystem::path accountsFolder(const std::filesystem::path& dataDir);
std::filesystem::path accountFolder(const std::filesystem::path& dataDir, const std::string& id);
std::filesystem::path accountVaultFile(const std::filesystem::path& folder);

// The device setting naming the account that was signed in first. Data kept on this computer
// before accounts were kept apart (in the device vault, and the engine memory beside it) is
// that account's.
inline constexpr const char* kFirstAccountSetting = "device.first_account";

// Moves every account row of the device vault `device` (held under its lock) into the vault
// file `accountFile` (already prepared, keyed with `key`): workspaces, documents, the redaction
// map, conversations, turns, hidden words and every setting except the session. Sealed values
// move as they are, since both files share the key. Rows are copied before the device's are
// deleted, and a copy that finds its row already there keeps it, so a move cut short is
// finished by the next one. Throws StorageError.
void moveDeviceRowsInto(sqlite3* device, const std::filesystem::path& accountFile,
                        const VaultKey& key);

// Runs `work(db, key)` on the signed-in account's vault, holding the account slot and then the
// key slot. With no account signed in it fails with "signed_out" ("the vault is not open yet"
// before start-up) before anything is read: no command reaches any account's data then. Failures
// pass as withVault's do.
template <typename Work>
auto withAccountVault(AccountSlot& accountSlot, KeySlot& keySlot, Work&& work) {
  return withConnection(
      accountSlot, keySlot,
      [](std::optional<OpenAccount>& open) { return open ? open->connection.get() : nullptr; },
      [] { return base::CodedError("signed_out", "Please sign in again."); },
      std::forward<Work>(work));
}

// The same, also handing `work` the account's kept values: work(db, key, KeptValues&).
template <typename Work>
auto withAccountVaultKept(AccountSlot& accountSlot, KeySlot& keySlot, Work&& work) {
  OpenAccount* open = nullptr;
  return withConnection(
      accountSlot, keySlot,
      [&open](std::optional<OpenAccount>& account) {
        open = account ? &*account : nullptr;
        return open ? open->connection.get() : nullptr;
      },
      [] { return base::CodedError("signed_out", "Please sign in again."); },
      [&](sqlite3* db, const VaultKey& key) { return work(db, key, open->kept); });
}

}  // namespace tessaline
