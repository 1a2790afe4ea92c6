// The tables and indexes of the vault, the partial unique indexes on documents, and the cascades.
#include <gtest/gtest.h>

#include "tests/vault_fixture.hpp"

namespace tessaline {
namespace {

using testing::Rows;
using testing::VaultTest;

using Table = std::vector<std::vector<std::string>>;

// These tests check the rules the database itself keeps, on a vault that the fixture opened for
// each test in a fresh directory. Rows go in as raw SQL through run, whose true or false tells
// whether a constraint let them pass; the cascade test also writes through the commands. What is
// left is read back with sql as text and compared with a Table, so numbers appear as strings.
// Parents must be inserted before the rows that refer to them.
class VaultSchema : public VaultTest {
 protected:
  bool addDocument(const std::string& id, const char* workspace, const std::string& sha) {
    const std::string scope = workspace ? "'" + std::string(workspace) + "'" : "null";
    // Only id, workspace and hash vary, so a refusal comes from one of these three. A null
    // workspace is written as the bare word null, not a quoted text. The arguments are placed in
    // the SQL as they are and must hold no single quote.
    return run(
        "insert into documents (id, workspace_id, filename, sha256, size_bytes, "
        "character_count, sanitised_text, created_at) values ('" +
        id + "', " + scope + ", 'f.pdf', '" + sha + "', 1, 1, 'x', 't')");
  }
  // Placeholder and original are the same in every entry, and the cascade test adds two such
  // entries to d1, so the table must accept repeats within one document.
  bool addEntry(const std::string& documentId, const char* workspace) {
    const std::string scope = workspace ? "'" + std::string(workspace) + "'" : "null";
    return run(
        "insert into redaction_map_entries (document_id, workspace_id, placeholder, "
        "original, category, created_at) values ('" +
        documentId + "', " + scope + ", '[ORG_001]', 'x', 'org', 't')");
  }
  std::string count(const std::string& table) {
    // The table must exist: a failed query gives no rows, and there would be no rows[0][0] to
    // read.
    return sql("select count(*) from " + table).rows[0][0];
  }
};

TEST_F(VaultSchema, CreatesTheTablesAndIndexesInTheirOrder) {
  // Ordering by rowid gives the order of creation, and the filter leaves out the objects SQLite
  // makes for itself. The comparison is exact, so a table or index added to the schema must be
  // added here in its place.
  Rows objects =
      sql("select type, name from sqlite_master where name not like 'sqlite_%' order by rowid");
  EXPECT_EQ(objects.rows, (Table{{"table", "workspaces"},
                                 {"table", "documents"},
                                 {"index", "documents_workspace_sha"},
                                 {"index", "documents_global_sha"},
                                 {"table", "redaction_map_entries"},
                                 {"index", "redaction_entries_by_document"},
                                 {"index", "redaction_entries_by_workspace"},
                                 {"table", "conversations"},
                                 {"table", "conversation_turns"},
                                 {"index", "turns_by_conversation"},
                                 {"table", "protected_terms"},
                                 {"table", "settings"}}));
  // SQLite keeps this setting per connection, so it is read on the vault's own. With it off, the
  // reference and cascade tests below would fail.
  EXPECT_EQ(sql("pragma foreign_keys").rows, (Table{{"1"}}));
  EXPECT_EQ(sql("pragma journal_mode").rows, (Table{{"wal"}}));
  // Defaults the statements rely on.
  ASSERT_TRUE(
      run("insert into workspaces (id, name, created_at, updated_at) values ('w', 'n', 't', 't')"));
  // Null would read as "<null>", so the empty string proves that an omitted description is stored
  // as empty text.
  EXPECT_EQ(sql("select description from workspaces").rows, (Table{{""}}));
  ASSERT_TRUE(run("insert into conversations (id, started_at) values ('c', 't')"));
  EXPECT_EQ(sql("select title, workspace_id from conversations").rows, (Table{{"", "<null>"}}));
}

TEST_F(VaultSchema, OneCopyOfAFilePerWorkspaceAndOneInGlobalMemory) {
  // SQLite counts nulls as distinct in a unique index, so one index over workspace and hash would
  // admit both g1 and g2. That is why documents without a workspace have an index of their own.
  ASSERT_TRUE(
      run("insert into workspaces values ('w1', 'A', '', 't', 't'), ('w2', 'B', '', 't', 't')"));
  EXPECT_TRUE(addDocument("g1", nullptr, "same"));
  EXPECT_FALSE(addDocument("g2", nullptr, "same")) << "documents_global_sha";
  EXPECT_TRUE(addDocument("w1a", "w1", "same"));
  EXPECT_FALSE(addDocument("w1b", "w1", "same")) << "documents_workspace_sha";
  EXPECT_TRUE(addDocument("w2a", "w2", "same"));
  EXPECT_TRUE(addDocument("g3", nullptr, "other"));
  // Six inserts less the two refused ones leave g1, w1a, w2a and g3.
  EXPECT_EQ(count("documents"), "4");
}

TEST_F(VaultSchema, ReferencesRefuseRowsWithoutTheirParent) {
  // Any SQL error gives false here, a wrong number of values included, so these lists must keep in
  // step with the tables' columns for the missing parent to be the reason.
  EXPECT_FALSE(addDocument("d", "no-such-workspace", "s"));
  EXPECT_FALSE(addEntry("no-such-document", nullptr));
  EXPECT_FALSE(run("insert into conversations values ('c', 'no-such-workspace', '', 't')"));
  EXPECT_FALSE(
      run("insert into conversation_turns values ('t', 'no-such-conversation', 'user', 'x', null, "
          "'t')"));
}

TEST_F(VaultSchema, DeletingAWorkspaceTakesEverythingOfItButItsHiddenWords) {
  ASSERT_TRUE(
      run("insert into workspaces values ('w1', 'A', '', 't', 't'), ('w2', 'B', '', 't', 't')"));
  // The && runs from left to right, so the document exists before its entries. The rows of w2 and
  // the document without a workspace are there to show that the deletion goes no further than w1.
  ASSERT_TRUE(addDocument("d1", "w1", "s1") && addEntry("d1", "w1") && addEntry("d1", "w1"));
  ASSERT_TRUE(addDocument("d2", "w2", "s2") && addEntry("d2", "w2"));
  ASSERT_TRUE(addDocument("g", nullptr, "s3") && addEntry("g", nullptr));
  ok("conversation_save",
     {{"record", {{"id", "c1"}, {"workspaceId", "w1"}, {"title", "T"}, {"startedAt", "t"}}}});
  ok("conversation_save",
     {{"record", {{"id", "c2"}, {"workspaceId", "w2"}, {"title", "T"}, {"startedAt", "t"}}}});
  for (const char* turn : {"t1", "t2"}) {
    ok("conversation_append_turn", {{"record",
                                     {{"id", turn},
                                      {"conversationId", "c1"},
                                      {"role", "user"},
                                      {"content", "hi"},
                                      {"occurredAt", "t"}}}});
  }
  ok("conversation_append_turn", {{"record",
                                   {{"id", "t3"},
                                    {"conversationId", "c2"},
                                    {"role", "user"},
                                    {"content", "hi"},
                                    {"occurredAt", "t"}}}});
  ok("protected_terms_save", {{"scope", "w1"}, {"terms", {"Acme"}}});
  ok("setting_write", {{"key", "ui.threads_open"}, {"value", "open"}});

  // The command answers null when it succeeds.
  EXPECT_EQ(ok("workspace_delete", {{"id", "w1"}}), nullptr);

  EXPECT_EQ(sql("select id from workspaces").rows, (Table{{"w2"}}));
  EXPECT_EQ(sql("select id from documents order by id").rows, (Table{{"d2"}, {"g"}}));
  EXPECT_EQ(sql("select document_id from redaction_map_entries order by id").rows,
            (Table{{"d2"}, {"g"}}));
  EXPECT_EQ(sql("select id from conversations").rows, (Table{{"c2"}}));
  EXPECT_EQ(sql("select id from conversation_turns").rows, (Table{{"t3"}}));
  // The term keeps the scope w1 although that workspace is gone, so its row must not hang on the
  // workspaces table by a cascade.
  EXPECT_EQ(sql("select scope, term from protected_terms").rows, (Table{{"w1", "Acme"}}));
  EXPECT_EQ(count("settings"), "1");

  // Deleting a document takes its map entries alone.
  ASSERT_TRUE(run("delete from documents where id = 'g'"));
  // The document was deleted with plain SQL, so it is the schema's cascade, not a command's code,
  // that removed the entry.
  EXPECT_EQ(sql("select document_id from redaction_map_entries").rows, (Table{{"d2"}}));
}

}  // namespace
}  // namespace tessaline
