#pragma once
// A saved own key: the vault setting "own_key." + provider, one per provider. Its value is the
// JSON text {key, model, saved_at}, sealed with the vault key (on top of the file's own
// encryption) so the key is never in the clear even in a copy of the decrypted database.
// Removing writes the empty text. Anything that cannot be read back counts as no key.
// A server the person runs adds its `address` and whether questions go to it without
// placeholders (`send_in_clear`); its key may be empty, since many such servers take none.
#include <sqlite3.h>

#include <optional>
#include <string>

#include "common/json.hpp"
#include "own_keys/own_key_provider.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

struct StoredOwnKey {
  std::string key;
  std::string model;
  std::string savedAt;
  std::string address;       // the person's own server only
  bool sendInClear = false;  // the person's own server only, and only on this computer
};

std::string ownKeySettingKey(OwnKeyProvider provider);

// The JSON text of the stored value, before sealing.
std::string storedOwnKeyText(const StoredOwnKey& stored);
// Reads that text back; none for anything not of its shape.
std::optional<StoredOwnKey> parseStoredOwnKey(const std::string& text);

// "…" followed by the last four characters of the key (all of them when it is shorter).
std::string keyHint(const std::string& key);

// The SavedOwnKey record that own_key_list answers; it never holds the key itself. For a
// server it adds `serverName` (host and port) and `sendsInClear`; its `keyHint` is empty when
// no key was given.
Json savedOwnKeyJson(OwnKeyProvider provider, const StoredOwnKey& stored);

inline constexpr const char* kKeyNotSaved = "the key could not be saved";

// Under the vault lock; a key that cannot be sealed fails with kKeyNotSaved. Storage failures throw
// their "vault_error" command errors.
void writeOwnKey(sqlite3* db, const VaultKey& vaultKey, OwnKeyProvider provider,
                 const StoredOwnKey& stored, const std::string& now);
void clearOwnKey(sqlite3* db, OwnKeyProvider provider, const std::string& now);
std::optional<StoredOwnKey> readOwnKey(sqlite3* db, const VaultKey& vaultKey,
                                       OwnKeyProvider provider);

}  // namespace tessaline
