// Opening the vault: finding or making the key, the file's place, proving the key, preparing the
// tables, and every failure text, on real SQLCipher files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/vault_fixture.hpp"
#include "vault/open_vault.hpp"

namespace tessaline {
namespace {

using testing::exec;
using testing::openIndependent;
using testing::query;
using testing::storedKey;
using testing::TempDir;

// The pair under which openVault looks for the key and stores it. Under another pair an existing
// key would seem missing, and a new one that does not fit the file would be made.
const std::pair<std::string, std::string> kItem{"Tessaline", "vault-master-key"};

// The failure text of an open, or "opened".
std::string openText(const std::filesystem::path& dataDir, KeyStore& keys) {
  // The result lives only until the return, so a test that needs the connection calls openVault
  // itself.
  OpenVaultResult result = openVault(dataDir, keys);
  if (auto* text = std::get_if<std::string>(&result)) return *text;
  return "opened";
}

std::string fileBytes(const std::filesystem::path& file) {
  // Binary mode keeps the bytes exactly as stored; a file that cannot be opened reads as an empty
  // string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything a vault holds, as text: its schema and every row of every table.
std::string dumpVault(sqlite3* db) {
  std::string out;
  // Sorting by name makes two dumps comparable whatever order the schema entries were created in.
  auto tables = query(db, "select name, sql from sqlite_master order by name");
  for (const auto& row : tables.rows) {
    out += row[0] + ": " + row[1] + "\n";
    // Indexes add their SQL to the dump but have no rows to select, so only tables go on to the
    // inner query.
    if (row[1].rfind("CREATE TABLE", 0) == 0 || row[1].rfind("create table", 0) == 0) {
      for (const auto& data : query(db, "select * from \"" + row[0] + "\" order by rowid").rows) {
        // Each cell ends with a bar, so the settings row ('ui.x', 'y', 't5') becomes "ui.x|y|t5|".
        for (const auto& cell : data) out += cell + "|";
        out += "\n";
      }
    }
  }
  return out;
}

TEST(OpenVault, FirstStartMakesTheKeyTheFolderAndTheFile) {
  TempDir dir;
  MemoryKeyStore keys;
  // Three levels are missing, so openVault has to create the parents as well as the last folder.
  const auto dataDir = dir.path() / "missing" / "parents" / "app";
  OpenVaultResult result = openVault(dataDir, keys);
  // The text is fetched only when the assertion fails; fetching it from an opened result would
  // throw.
  ASSERT_TRUE(std::holds_alternative<OpenedVault>(result)) << std::get<std::string>(result);

  ASSERT_EQ(keys.items.size(), 1u);
  ASSERT_EQ(keys.items.count(kItem), 1u);
  EXPECT_EQ(keys.items.at(kItem).size(), 32u);
  // The key handed back must be the one stored, or the next start could not open this file.
  EXPECT_EQ(std::get<OpenedVault>(result).key, storedKey(keys));
  EXPECT_TRUE(std::filesystem::is_regular_file(dataDir / "tessaline.vault"));
}

TEST(OpenVault, TheFileIsUnreadableAsPlainSqliteAndReadableWithTheKeyElsewhere) {
  TempDir dir;
  MemoryKeyStore keys;
  OpenVaultResult result = openVault(dir.path(), keys);
  ASSERT_TRUE(std::holds_alternative<OpenedVault>(result));
  sqlite3* db = std::get<OpenedVault>(result).connection.get();
  ASSERT_TRUE(exec(db,
                   "insert into workspaces (id, name, created_at, updated_at) "
                   "values ('w1', 'Acme Holdings', 't', 't')"));
  const auto file = vaultFilePath(dir.path());

  // An unencrypted SQLite file begins with these words. Searching backwards from position 0 can
  // match only at the very start, so any answer other than 0 means the header is absent.
  EXPECT_NE(fileBytes(file).rfind("SQLite format 3", 0), 0u) << "the file has a plain header";
  EXPECT_EQ(fileBytes(file).find("Acme Holdings"), std::string::npos);
  {
    // SQLite does not read the file's contents on opening, so it takes a query to show that the
    // file is unreadable without a key.
    auto plain = openIndependent(file, nullptr);
    EXPECT_FALSE(query(plain.get(), "select count(*) from sqlite_master").ok);
  }
  {
    VaultKey wrong = storedKey(keys);
    // Flipping a single bit gives a key of the right size that is still wrong.
    wrong[0] ^= 1;
    auto other = openIndependent(file, &wrong);
    EXPECT_FALSE(query(other.get(), "select count(*) from sqlite_master").ok);
  }
  const VaultKey key = storedKey(keys);
  // The right key works through a connection that openVault did not make, so the file depends on
  // nothing but that key.
  auto second = openIndependent(file, &key);
  auto rows = query(second.get(), "select name from workspaces");
  ASSERT_TRUE(rows.ok);
  EXPECT_EQ(rows.rows, (std::vector<std::vector<std::string>>{{"Acme Holdings"}}));
}

TEST(OpenVault, OpeningTwiceInARowChangesNoTableAndNoRow) {
  TempDir dir;
  MemoryKeyStore keys;
  std::string before;
  {
    // The inner scope closes the first connection before the vault is opened again.
    OpenVaultResult first = openVault(dir.path(), keys);
    ASSERT_TRUE(std::holds_alternative<OpenedVault>(first));
    sqlite3* db = std::get<OpenedVault>(first).connection.get();
    // The values are given by position without column names, so adding a column to one of these
    // tables means changing its row here.
    ASSERT_TRUE(exec(db,
                     "insert into workspaces values ('w1', 'Alpha', 'd', 't1', 't2');"
                     "insert into conversations values ('c1', 'w1', 'First', 't3');"
                     "insert into protected_terms values ('global', 'Acme', 't4');"
                     "insert into settings values ('ui.x', 'y', 't5');"));
    before = dumpVault(db);
  }
  const auto keyBefore = keys.items;
  // Two more starts, each compared with the same first dump, so a change made only on a later
  // start would show too.
  for (int start = 0; start < 2; ++start) {
    OpenVaultResult again = openVault(dir.path(), keys);
    ASSERT_TRUE(std::holds_alternative<OpenedVault>(again));
    EXPECT_EQ(dumpVault(std::get<OpenedVault>(again).connection.get()), before);
  }
  EXPECT_EQ(keys.items, keyBefore);
}

TEST(OpenVault, AVaultFromAnotherComputerKeepsFailingWithTheKeyThatDoesNotFit) {
  TempDir dir;
  MemoryKeyStore original;
  ASSERT_EQ(openText(dir.path(), original), "opened");

  MemoryKeyStore fresh;  // the keychain item is gone: a new key is made and kept
  const std::string doesNotFit =
      "the vault could not be opened: the vault is there but the key does not fit it";
  EXPECT_EQ(openText(dir.path(), fresh), doesNotFit);
  ASSERT_EQ(fresh.items.count(kItem), 1u);
  // Copied before the second attempt, so the last check can tell a kept key from one made afresh
  // at each start.
  const Bytes madeKey = fresh.items.at(kItem);
  EXPECT_NE(madeKey, original.items.at(kItem));
  EXPECT_EQ(openText(dir.path(), fresh), doesNotFit);
  EXPECT_EQ(fresh.items.at(kItem), madeKey);
}

TEST(OpenVault, AStoredKeyOfTheWrongSizeLeavesTheFileUntouched) {
  TempDir dir;
  MemoryKeyStore keys;
  ASSERT_EQ(openText(dir.path(), keys), "opened");
  const auto file = vaultFilePath(dir.path());
  const std::string bytes = fileBytes(file);
  const auto modified = std::filesystem::last_write_time(file);

  // Sizes below and above the 32 bytes needed, and an empty item. The empty one must count as a
  // bad key, not a missing one, or a new key would be written over it.
  for (std::size_t size : {16u, 0u, 33u}) {
    keys.items[kItem] = Bytes(size, 1);
    EXPECT_EQ(openText(dir.path(), keys),
              "the vault key is unavailable: the stored key is not the right size, so the vault "
              "cannot be opened with it")
        << size;
    EXPECT_EQ(keys.items.at(kItem), Bytes(size, 1)) << "the stored item is left as it was";
  }
  EXPECT_EQ(fileBytes(file), bytes);
  // The time catches a rewrite that puts the same bytes back, which comparing contents would miss.
  EXPECT_EQ(std::filesystem::last_write_time(file), modified);

  // Nor is a missing folder made for a key that cannot be used.
  const auto elsewhere = dir.path() / "never";
  keys.items[kItem] = Bytes(16, 1);
  openText(elsewhere, keys);
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

TEST(OpenVault, KeyStoreFailuresEndWithTheirTexts) {
  const std::string notReadBack =
      "the vault key is unavailable: the stored key could not be read back from this computer";
  const std::string notSaved =
      "the vault key is unavailable: the key could not be saved on this computer";
  struct Case {
    const char* name;
    bool itemExists;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*arrange)(MemoryKeyStore&);
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"search fails", true, [](MemoryKeyStore& k) { k.failFind = true; }, notReadBack},
      {"search answers no data", true, [](MemoryKeyStore& k) { k.findReturnsNonData = true; },
       notReadBack},
      {"add fails", false, [](MemoryKeyStore& k) { k.failAdd = true; }, notSaved},
      {"duplicate, then the update fails", false,
       [](MemoryKeyStore& k) {
         k.addSaysDuplicate = true;
         k.failUpdate = true;
       },
       notSaved},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MemoryKeyStore keys;
    // The item has the right size, so the failure can come only from the search and not from the
    // size check.
    if (c.itemExists) keys.items[kItem] = Bytes(32, 9);
    c.arrange(keys);
    EXPECT_EQ(openText(dir.path() / "data", keys), c.expected) << c.name;
    // The key is settled before the folder is made, so a key failure leaves nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data")) << c.name;
  }
}

TEST(OpenVault, ADuplicateOnAddIsResolvedByUpdatingTheItem) {
  TempDir dir;
  MemoryKeyStore keys;
  // The search finds nothing, yet adding reports that the item exists, so openVault has to store
  // its new key through an update.
  keys.addSaysDuplicate = true;
  OpenVaultResult result = openVault(dir.path(), keys);
  ASSERT_TRUE(std::holds_alternative<OpenedVault>(result));
  EXPECT_EQ(std::get<OpenedVault>(result).key, storedKey(keys));

  // Reopening the same file shows that the updated item holds the key the file was encrypted with.
  keys.addSaysDuplicate = false;  // the next start reads the updated key back
  EXPECT_EQ(openText(dir.path(), keys), "opened");
}

TEST(OpenVault, MissingDataDirectoryAndUnusablePlacesEndWithTheirTexts) {
  MemoryKeyStore keys;
  EXPECT_EQ(std::get<std::string>(openVault(std::nullopt, keys)),
            "no application data directory on this computer");
  // The missing directory is noticed before the key step, so no key is made for a vault that has
  // no place.
  EXPECT_TRUE(keys.items.empty());

  TempDir dir;
  // No folder can be made under a plain file, so the open fails after the key has already been
  // stored.
  const auto blocker = dir.path() / "a-file";
  std::ofstream(blocker) << "not a folder";
  EXPECT_EQ(openText(blocker / "data", keys),
            "the vault could not be opened: the vault could not be opened on this computer");
  EXPECT_EQ(keys.items.count(kItem), 1u) << "a key made before the failure stays";

  // A file in the vault's place that is not a database at all.
  const auto junkDir = dir.path() / "junk";
  std::filesystem::create_directories(junkDir);
  // The key is good by now, but SQLCipher cannot tell contents that were never a database from
  // contents under another key, so both end with the same text.
  std::ofstream(vaultFilePath(junkDir)) << std::string(4096, 'j');
  EXPECT_EQ(openText(junkDir, keys),
            "the vault could not be opened: the vault is there but the key does not fit it");
}

TEST(OpenVault, ASchemaThatCannotBeAppliedReportsTheDatabaseText) {
  TempDir dir;
  MemoryKeyStore keys;
  {
    OpenVaultResult first = openVault(dir.path(), keys);
    ASSERT_TRUE(std::holds_alternative<OpenedVault>(first));
    sqlite3* db = std::get<OpenedVault>(first).connection.get();
    // A documents table of another shape: the index on sha256 cannot be made.
    ASSERT_TRUE(exec(db,
                     "drop index documents_workspace_sha; drop index documents_global_sha;"
                     "drop table redaction_map_entries; drop table documents;"
                     "create table documents (id text primary key, workspace_id text);"));
  }
  // The words after the last fixed phrase are the database's own, so they can change with the
  // library.
  EXPECT_EQ(openText(dir.path(), keys),
            "the vault could not be opened: the vault could not be prepared: no such column: "
            "sha256");
}

}  // namespace
}  // namespace tessaline
