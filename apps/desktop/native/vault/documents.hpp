#pragma once
// Statements on documents and their redaction map entries. Call them under the vault lock
// (withVault); database failures throw StorageError.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

struct DocumentRow {
  std::string id;
  std::optional<std::string> workspaceId;  // none: Global memory
  std::string filename;
  std::string sha256;
  std::int64_t sizeBytes = 0;
  std::int64_t characterCount = 0;
  bool usedOcr = false;
  std::string sanitisedText;  // in the clear here; sealed in the table
  std::string createdAt;
};

struct MapEntry {
  std::string placeholder;
  std::string original;  // in the clear here; sealed in the table
  std::string category;
};

bool documentExists(sqlite3* db, const std::string& id);
// Whether the document is stored in exactly this place (null: Global memory).
bool documentStoredIn(sqlite3* db, const std::string& id,
                      const std::optional<std::string>& workspaceId);
std::int64_t countMapEntries(sqlite3* db, const std::string& documentId);

// The row and its entries in one transaction; the same file twice in one place fails with
// "that document is already stored in this place" and nothing is kept.
void storeDocument(sqlite3* db, const VaultKey& key, const DocumentRow& row,
                   const std::vector<MapEntry>& entries, const std::string& now);

// The scope's documents, newest first, texts unsealed.
std::vector<DocumentRow> listDocuments(sqlite3* db, const VaultKey& key,
                                       const std::optional<std::string>& workspaceId);

// Where the document is stored: the outer nullopt when there is no such document, the inner
// one for Global memory.
std::optional<std::optional<std::string>> documentPlace(sqlite3* db, const std::string& id);

void deleteDocument(sqlite3* db, const std::string& id);

// Every map entry of the scope's documents, originals unsealed, in the table's order.
std::vector<MapEntry> scopeMapEntries(sqlite3* db, const VaultKey& key,
                                      const std::optional<std::string>& workspaceId);

Json toJson(const DocumentRow& row);

}  // namespace tessaline
