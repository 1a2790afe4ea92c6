/*
 * Opens the encrypted database in a fixed order: find or create the key, prepare a private file,
 * set the key, prove that it fits, then apply connection settings and the schema. Each stage stops
 * at the first failure and returns a sentence in place of the connection. openVault adds the key
 * handling, while openVaultFile works with a key the caller already has.
 */
#include "vault/open_vault.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <system_error>

#include "base/hex.hpp"
#include "system/data_dir.hpp"
#include "vault/schema.hpp"

namespace tessaline {

namespace {

constexpr const char* kKeyPrefix = "the vault key is unavailable: ";
constexpr const char* kOpenPrefix = "the vault could not be opened: ";
constexpr const char* kKeyNotReadBack = "the stored key could not be read back from this computer";
constexpr const char* kKeyNotSaved = "the key could not be saved on this computer";
constexpr const char* kKeyWrongSize =
    "the stored key is not the right size, so the vault cannot be opened with it";
constexpr const char* kNotOpened = "the vault could not be opened on this computer";
constexpr const char* kKeyDoesNotFit = "the vault is there but the key does not fit it";

std::string keyProblem(const char* sentence) {
  return std::string(kKeyPrefix) + sentence;
}
std::string openProblem(const std::string& sentence) {
  return std::string(kOpenPrefix) + sentence;
}

// The vault key from the store, made and saved on the first start; or the failure text.
std::variant<VaultKey, std::string> findOrMakeKey(KeyStore& keys) {
  const KeyItemName item = vaultKeyItem();
  KeyLookup found = keys.find(item);
  VaultKey key{};
  if (found.status == KeyStoreStatus::Ok) {
    if (!found.data) return keyProblem(kKeyNotReadBack);
    // Checked before the copy, because key has a fixed size and a longer item would write past its
    // end.
    if (found.data->size() != key.size()) {
      OPENSSL_cleanse(found.data->data(), found.data->size());
      return keyProblem(kKeyWrongSize);
    }
    std::copy(found.data->begin(), found.data->end(), key.begin());
    // Wiped only after the copy, which would otherwise lose the key; the wrong-size branch wipes
    // its bytes as well.
    OPENSSL_cleanse(found.data->data(), found.data->size());
    return key;
  }
  // Only a definite NotFound may lead to a new key. Making one after another kind of lookup
  // failure could leave an existing vault with a key that does not fit it.
  if (found.status != KeyStoreStatus::NotFound) return keyProblem(kKeyNotReadBack);

  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return keyProblem(kKeyNotSaved);
  Bytes data(key.begin(), key.end());
  KeyStoreStatus added = keys.add(item, data);
  if (added == KeyStoreStatus::Duplicate) added = keys.update(item, data);
  OPENSSL_cleanse(data.data(), data.size());
  // The key is returned only once the store has accepted it; a vault encrypted with an unsaved key
  // could not be opened at the next start.
  if (added != KeyStoreStatus::Ok) return keyProblem(kKeyNotSaved);
  return key;
}

}  // namespace

std::filesystem::path vaultFilePath(const std::filesystem::path& dataDir) {
  return dataDir / "tessaline.vault";
}

std::string keyedForm(const VaultKey& key) {
  return "x'" + base::lowercaseHex(key) + "'";
}

OpenVaultResult openVault(const std::optional<std::filesystem::path>& dataDir, KeyStore& keys) {
  if (!dataDir) return std::string("no application data directory on this computer");

  // The key comes first, so a key failure creates no file. If the file then fails, a newly made
  // key stays in the store and is found next time.
  auto keyOrProblem = findOrMakeKey(keys);
  if (auto* problem = std::get_if<std::string>(&keyOrProblem)) return *problem;
  const VaultKey key = std::get<VaultKey>(keyOrProblem);

  auto opened = openVaultFile(vaultFilePath(*dataDir), key);
  if (auto* problem = std::get_if<std::string>(&opened)) return *problem;
  return OpenedVault{std::move(std::get<Connection>(opened)), key};
}

std::variant<Connection, std::string> openVaultFile(const std::filesystem::path& file,
                                                    const VaultKey& key) {
  // The file's folder (made with any missing above it) is private to this user, and the file is
  // made private before anything is written.
  if (preparePrivateFolder(file.parent_path()) || createPrivateFile(file)) {
    return openProblem(kNotOpened);
  }

  sqlite3* raw = nullptr;
  // NOMUTEX means SQLite does not serialise use of this connection, so callers must keep threads
  // from using it at once.
  int rc = sqlite3_open_v2(
      file.c_str(), &raw,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  // Wrapped before rc is checked, because SQLite usually hands back a handle even when opening
  // fails, and it has to be released.
  Connection db(raw);
  if (rc != SQLITE_OK) return openProblem(kNotOpened);
  sqlite3_extended_result_codes(db.get(), 1);
  // A locked database is retried for up to 5 seconds before SQLite reports it as busy.
  sqlite3_busy_timeout(db.get(), 5000);

  // The keyed form as an SQL string literal; it holds a quote of its own, doubled here.
  std::string literal = "'";
  // For a key starting with bytes ab 01, x'ab01...' becomes 'x''ab01...'''.
  for (char c : keyedForm(key)) {
    literal.push_back(c);
    if (c == '\'') literal.push_back('\'');
  }
  literal.push_back('\'');
  std::string pragma = "pragma key = " + literal;
  rc = sqlite3_exec(db.get(), pragma.c_str(), nullptr, nullptr, nullptr);
  OPENSSL_cleanse(pragma.data(), pragma.size());
  OPENSSL_cleanse(literal.data(), literal.size());
  if (rc != SQLITE_OK) return openProblem(kNotOpened);

  // Setting the key does not test it; the first read of the file does. On a new, empty database
  // the count is 0 but still a row, so SQLITE_ROW means the key fits. Finalizing is harmless if
  // preparing failed, as SQLite accepts a null statement.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db.get(), "select count(*) from sqlite_master", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return openProblem(kKeyDoesNotFit);

  // Foreign key enforcement belongs to the connection, not the file, so it is switched on at every
  // open. Deleting a conversation relies on it to remove the turns.
  if (sqlite3_exec(db.get(), "pragma foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db.get(), "pragma journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return openProblem(kNotOpened);
  }

  char* message = nullptr;
  // The script runs at every open, not just for a new file, so it must tolerate a vault that is
  // already set up.
  if (sqlite3_exec(db.get(), kSchemaScript, nullptr, nullptr, &message) != SQLITE_OK) {
    // Copied into a string before the message is freed and while the connection is still open,
    // since sqlite3_errmsg points into memory SQLite manages.
    std::string error = message != nullptr ? message : sqlite3_errmsg(db.get());
    sqlite3_free(message);
    return openProblem("the vault could not be prepared: " + error);
  }
  return db;
}

}  // namespace tessaline
