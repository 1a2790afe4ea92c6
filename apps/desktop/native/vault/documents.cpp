/*
 * Stores and reads documents together with the placeholder-to-original entries that belong to
 * them. Sanitised texts and originals are sealed before they are bound and unsealed as rows are
 * read, while filenames, hashes, placeholders and categories are stored as given. A place is an
 * optional workspace id, and queries by place compare it with SQL "is" so that a null matches too.
 */
#include "vault/documents.hpp"

#include "vault/seal.hpp"
#include "vault/statement.hpp"
#include "vault/vault_problem.hpp"

namespace tessaline {

bool documentExists(sqlite3* db, const std::string& id) {
  Statement s(db, "select 1 from documents where id = ?1");
  s.bindText(1, id);
  return s.step();
}

// With "=", a null place would match no row, since null = null is not true in SQL; "is" makes it
// match rows whose workspace_id is null.
bool documentStoredIn(sqlite3* db, const std::string& id,
                      const std::optional<std::string>& workspaceId) {
  Statement s(db, "select 1 from documents where id = ?1 and workspace_id is ?2");
  s.bindText(1, id);
  s.bindOptText(2, workspaceId);
  return s.step();
}

std::int64_t countMapEntries(sqlite3* db, const std::string& documentId) {
  Statement s(db, "select count(*) from redaction_map_entries where document_id = ?1");
  s.bindText(1, documentId);
  // The step result needs no check for a missing row: count(*) without grouping gives one row even
  // when nothing matches, so an unknown document counts as 0.
  s.step();
  return s.integer(0);
}

void storeDocument(sqlite3* db, const VaultKey& key, const DocumentRow& row,
                   const std::vector<MapEntry>& entries, const std::string& now) {
  // Seal everything first, so a sealing failure writes nothing.
  const std::string sealedText = seal(key, row.sanitisedText);
  // Kept parallel to entries: sealedOriginals[i] belongs to entries[i] in the insert loop below.
  std::vector<std::string> sealedOriginals;
  sealedOriginals.reserve(entries.size());
  for (const MapEntry& e : entries) sealedOriginals.push_back(seal(key, e.original));

  Transaction tx(db);
  try {
    Statement doc(db,
                  "insert into documents (id, workspace_id, filename, sha256, size_bytes, "
                  "character_count, used_ocr, sanitised_text, created_at) "
                  "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    doc.bindText(1, row.id)
        .bindOptText(2, row.workspaceId)
        .bindText(3, row.filename)
        .bindText(4, row.sha256)
        .bindInt(5, row.sizeBytes)
        .bindInt(6, row.characterCount)
        .bindInt(7, row.usedOcr ? 1 : 0)
        .bindText(8, sealedText)
        .bindText(9, row.createdAt);
    doc.run();
  } catch (const StorageError& e) {
    // This is an extended result code, so the match depends on the connection reporting those, as
    // openVaultFile arranges. Under plain codes the value would be SQLITE_CONSTRAINT and a
    // duplicate would surface as a bare StorageError. Other constraint failures are passed on
    // unchanged.
    if (e.sqliteCode == SQLITE_CONSTRAINT_UNIQUE) throw vaultProblem(VaultProblem::AlreadyStored);
    throw;
  }
  Statement entry(db,
                  "insert into redaction_map_entries (document_id, workspace_id, placeholder, "
                  "original, category, created_at) values (?1, ?2, ?3, ?4, ?5, ?6)");
  for (size_t i = 0; i < entries.size(); ++i) {
    // One prepared statement serves every entry. SQLite refuses new bindings on a statement that
    // has been stepped until it is reset, so this must come before the binds.
    entry.reset();
    entry.bindText(1, row.id)
        .bindOptText(2, row.workspaceId)
        .bindText(3, entries[i].placeholder)
        .bindText(4, sealedOriginals[i])
        .bindText(5, entries[i].category)
        .bindText(6, now);
    // A failure on any entry leaves before the commit, so the document row inserted above is not
    // kept either.
    entry.run();
  }
  tx.commit();
}

// An empty workspaceId selects only documents without a workspace, not the documents of all
// workspaces. One text that fails to unseal ends the whole listing.
std::vector<DocumentRow> listDocuments(sqlite3* db, const VaultKey& key,
                                       const std::optional<std::string>& workspaceId) {
  Statement s(db,
              "select id, workspace_id, filename, sha256, size_bytes, character_count, used_ocr, "
              "sanitised_text, created_at from documents where workspace_id is ?1 "
              "order by created_at desc");
  s.bindOptText(1, workspaceId);
  std::vector<DocumentRow> rows;
  while (s.step()) {
    rows.push_back(DocumentRow{s.text(0), s.optText(1), s.text(2), s.text(3), s.integer(4),
                               s.integer(5), s.integer(6) != 0, unseal(key, s.text(7)), s.text(8)});
  }
  return rows;
}

std::optional<std::optional<std::string>> documentPlace(sqlite3* db, const std::string& id) {
  Statement s(db, "select workspace_id from documents where id = ?1");
  s.bindText(1, id);
  if (!s.step()) return std::nullopt;
  // The inner optional is wrapped in an engaged outer one, so a null workspace_id still reads as
  // found. Callers must test the outer level first.
  return s.optText(0);
}

// An unknown id matches no row and passes silently; callers that need to know must ask
// documentExists or documentPlace first.
void deleteDocument(sqlite3* db, const std::string& id) {
  Statement s(db, "delete from documents where id = ?1");
  s.bindText(1, id);
  s.run();
}

// Sorting by the entry's own id keeps the order stable across reads. Entries of different
// documents come back in one list without their document ids, so a placeholder may appear more
// than once.
std::vector<MapEntry> scopeMapEntries(sqlite3* db, const VaultKey& key,
                                      const std::optional<std::string>& workspaceId) {
  Statement s(db,
              "select placeholder, original, category from redaction_map_entries "
              "where workspace_id is ?1 order by id");
  s.bindOptText(1, workspaceId);
  std::vector<MapEntry> entries;
  while (s.step()) entries.push_back(MapEntry{s.text(0), unseal(key, s.text(1)), s.text(2)});
  return entries;
}

// An absent workspace is written as an explicit null, so the member is present in either case. The
// sanitised text goes out unsealed.
Json toJson(const DocumentRow& row) {
  return Json{{"id", row.id},
              {"workspaceId", row.workspaceId ? Json(*row.workspaceId) : Json()},
              {"filename", row.filename},
              {"sha256", row.sha256},
              {"sizeBytes", row.sizeBytes},
              {"characterCount", row.characterCount},
              {"usedOcr", row.usedOcr},
              {"sanitisedText", row.sanitisedText},
              {"createdAt", row.createdAt}};
}

}  // namespace tessaline
