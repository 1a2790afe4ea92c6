/*
 * Turns an account into a folder name and a vault path, and moves the device vault's account rows
 * into that vault. The move works on a single connection: the account file is attached under the
 * schema name account, so plain SQL can copy from main to account. The copy list and then the
 * delete list run, each in its own transaction, and the file is detached afterwards whether they
 * succeed or throw.
 */
#include "accounts/account_vault.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>

#include "base/hex.hpp"
#include "vault/open_vault.hpp"
#include "vault/statement.hpp"

namespace tessaline {

namespace {

// What moves, in an order the foreign keys accept; the columns are named so the two files'
// column order never matters.
constexpr const char* kCopies[] = {
    "insert or ignore into account.workspaces (id, name, description, created_at, updated_at) "
    "select id, name, description, created_at, updated_at from main.workspaces",
    "insert or ignore into account.documents (id, workspace_id, filename, sha256, size_bytes, "
    "character_count, used_ocr, sanitised_text, created_at) select id, workspace_id, filename, "
    "sha256, size_bytes, character_count, used_ocr, sanitised_text, created_at from main.documents",
    "insert or ignore into account.redaction_map_entries (id, document_id, workspace_id, "
    "placeholder, original, category, created_at) select id, document_id, workspace_id, "
    "placeholder, original, category, created_at from main.redaction_map_entries",
    "insert or ignore into account.conversations (id, workspace_id, title, started_at) "
    "select id, workspace_id, title, started_at from main.conversations",
    "insert or ignore into account.conversation_turns (id, conversation_id, role, content, model, "
    "occurred_at) select id, conversation_id, role, content, model, occurred_at "
    "from main.conversation_turns",
    "insert or ignore into account.protected_terms (scope, term, created_at) "
    "select scope, term, created_at from main.protected_terms",
    "insert or ignore into account.settings (key, value, updated_at) select key, value, updated_at "
    "from main.settings where key not like 'session.%' and key not like 'device.%'",
};
// Rows go before the rows they refer to, the reverse of the copy order. The settings filter has to
// stay the same as in the copy list: a key deleted here but not copied there would be lost.
constexpr const char* kDeletes[] = {
    "delete from main.conversation_turns",
    "delete from main.conversations",
    "delete from main.redaction_map_entries",
    "delete from main.documents",
    "delete from main.workspaces",
    "delete from main.protected_terms",
    "delete from main.settings where key not like 'session.%' and key not like 'device.%'",
};

void runAll(sqlite3* db, std::initializer_list<const char*> sql) {
  for (const char* one : sql) Statement(db, one).run();
}

template <std::size_t N>
void inTransaction(sqlite3* db, const char* const (&statements)[N]) {
  // Taking the write lock up front makes a busy database fail here, before the first statement and
  // outside the try, where there is nothing to roll back.
  runAll(db, {"begin immediate"});
  try {
    for (const char* one : statements) Statement(db, one).run();
    runAll(db, {"commit"});
  } catch (...) {
    // The result is ignored so that a failed rollback cannot replace the error being rethrown.
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace

// The newline keeps the two parts apart: "ab" with "c" hashes differently from "a" with "bc".
// Changing the hashed text in any way would give existing accounts a different folder.
std::string accountIdFor(const std::string& userPoolId, const std::string& subject) {
  const std::string named = userPoolId + "\n" + subject;
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  EVP_Digest(named.data(), named.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return base::lowercaseHex(digest);
}

std::filesystem::path accountsFolder(const std::filesystem::path& dataDir) {
  return dataDir / "accounts";
}

std::filesystem::path accountFolder(const std::filesystem::path& dataDir, const std::string& id) {
  return accountsFolder(dataDir) / id;
}

std::filesystem::path accountVaultFile(const std::filesystem::path& folder) {
  return folder / "tessaline.vault";
}

void moveDeviceRowsInto(sqlite3* device, const std::filesystem::path& accountFile,
                        const VaultKey& key) {
  std::string keyed = keyedForm(key);
  {
    // Path and key are bound as parameters, so a quote in the path cannot break the statement and
    // the key stays out of the SQL text.
    Statement attach(device, "attach database ?1 as account key ?2");
    attach.bindText(1, accountFile.string()).bindText(2, keyed);
    OPENSSL_cleanse(keyed.data(), keyed.size());
    attach.run();
  }
  try {
    // Two transactions, so that the account's copy is committed before the device's rows go:
    // with a write-ahead log a commit that spans two files is atomic only file by file.
    inTransaction(device, kCopies);
    inTransaction(device, kDeletes);
  } catch (...) {
    // An attached name stays taken on the connection, so without this a later attempt could not
    // attach account again.
    sqlite3_exec(device, "detach database account", nullptr, nullptr, nullptr);
    throw;
  }
  runAll(device, {"detach database account"});
}

}  // namespace tessaline
