// The memory store on a real SQLCipher file: repeats, scopes, order, changes, and what is on disk.
#include "memory/memory_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Exercises an encrypted memory database through its public calls, with a new directory, file path
// and random key for each test. Memories are written with a scope, then read back by recency,
// scope or search, and changed by id. The store is closed by letting its pointer go, which the
// reopening and wrong-key tests rely on before they read the raw file. This helper makes a key of
// 64 hex digits, the form the store accepts.
std::string randomKey() {
  std::random_device rd;
  static constexpr char hex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 64; ++i) key.push_back(hex[rd() % 16]);
  return key;
}

// Binary mode keeps the bytes unchanged, so comparing two reads shows whether the file was
// touched.
std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class MemoryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and eight random digits keep test runs at the same time out of each other's
    // directories.
    dir_ = fs::temp_directory_path() /
           ("tessaline-memory-" + std::to_string(::getpid()) + "-" + randomKey().substr(0, 8));
    fs::create_directories(dir_);
    file_ = dir_ / "engine-memory.db";
    key_ = randomKey();
  }
  // Stores are locals of the test body, so they have been destroyed by the time the directory is
  // removed.
  void TearDown() override { fs::remove_all(dir_); }
  // Uses the same path and key throughout a test, so a second call reopens the existing database.
  std::unique_ptr<MemoryStore> open() { return MemoryStore::open(file_, key_); }

  fs::path dir_;
  fs::path file_;
  std::string key_;
};

// As a memory's scope, nullopt means Global. Passed as the filter to recent or search, a bare
// std::nullopt means no filter, so memories from any scope are returned.
const Scope kGlobal = std::nullopt;
const Scope kAcme = std::string("ws-acme");
const Scope kBeta = std::string("ws-beta");

TEST_F(MemoryStoreTest, RememberingTheSameContentAgainCountsAnObservation) {
  auto store = open();
  const Memory first = store->remember("  The client prefers  short answers. ", kAcme, "chat", 0.4);
  // The ends are trimmed but the double space inside is kept: stored text is only trimmed, while
  // matching also ignores case and the kind and amount of whitespace.
  EXPECT_EQ(first.content, "The client prefers  short answers.");
  EXPECT_EQ(first.observationCount, 1);
  const Memory again = store->remember("the client prefers short\nanswers.", kAcme, "chat", 0.9);
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.observationCount, 2);
  // The repeat's 0.9 replaces the earlier 0.4; the two are not averaged, which would give 0.65.
  EXPECT_DOUBLE_EQ(again.confidence, 0.9);
  // The same words in another scope are a different memory.
  const Memory elsewhere =
      store->remember("The client prefers short answers.", kGlobal, "chat", 0.9);
  EXPECT_NE(elsewhere.id, first.id);
  // Three calls left two memories, because the repeat was counted on the first one.
  EXPECT_EQ(store->recent(std::nullopt, 100).size(), 2u);

  // Only whitespace leaves nothing after trimming, so it is refused like empty content.
  EXPECT_THROW(store->remember(" \n ", kAcme, "chat", 0.5), MethodError);
  EXPECT_THROW(store->remember(std::string(kMaxMemoryBytes + 1, 'x'), kAcme, "chat", 0.5),
               MethodError);
}

TEST_F(MemoryStoreTest, ListsPinnedFirstThenMostRecentAndKeepsScopesApart) {
  auto store = open();
  const Memory a = store->remember("first", kAcme, "chat", 0.5);
  const Memory b = store->remember("second", kGlobal, "document", 0.5);
  const Memory c = store->remember("third", kAcme, "chat", 0.5);
  store->pin(a.id, true);
  std::vector<std::string> order;
  for (const auto& m : store->recent(std::nullopt, 10)) order.push_back(m.content);
  // By recency alone the order would be third, second, first; the pin lifts "first" to the top and
  // the others stay newest first.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "third", "second"}));
  EXPECT_EQ(store->recent(std::nullopt, 2).size(), 2u);

  for (const auto& m : store->ofScope(kAcme)) EXPECT_EQ(m.workspaceId, kAcme);
  EXPECT_EQ(store->ofScope(kAcme).size(), 2u);
  ASSERT_EQ(store->ofScope(kGlobal).size(), 1u);
  EXPECT_EQ(store->ofScope(kGlobal)[0].id, b.id);
  EXPECT_TRUE(store->ofScope(kBeta).empty());
  // A workspace whose id looks like the Global key is still a workspace.
  EXPECT_TRUE(store->ofScope(Scope("global")).empty());
  (void)c;
}

TEST_F(MemoryStoreTest, SearchFindsMatchingWordsBestFirst) {
  auto store = open();
  store->remember("Invoices are due within thirty days.", kGlobal, "chat", 0.5);
  store->remember("The indemnity cap is two million; the indemnity excludes fraud.", kAcme, "chat",
                  0.5);
  store->remember("Meetings are on Mondays.", kAcme, "chat", 0.5);
  // Case is ignored, and the other two memories share no word with the query, so one result is
  // expected.
  const auto found = store->search("INDEMNITY cap", std::nullopt, 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].content.find("indemnity cap"), std::string::npos);
  // Wrapping kGlobal in Scope limits the search to Global memories, so the match in the acme
  // workspace must not appear.
  EXPECT_TRUE(store->search("indemnity", Scope(kGlobal), 10).empty());
  // "the" does occur in a stored memory, so an empty result means such common words are dropped
  // from the query.
  EXPECT_TRUE(store->search("the of and", std::nullopt, 10).empty());
}

TEST_F(MemoryStoreTest, PinEditAndForgetByIdAndRefuseUnknownIds) {
  auto store = open();
  const Memory m = store->remember("Old wording.", kAcme, "chat", 0.5);
  const Memory twin = store->remember("New wording.", kAcme, "chat", 0.5);
  // This repeat brings the twin to two observations, which the merged count below depends on.
  store->remember("New wording.", kAcme, "chat", 0.5);
  store->pin(twin.id, true);

  EXPECT_TRUE(store->pin(m.id, true).pinned);
  // Unpinned again on purpose, so that a pin seen after the merge can only have come from the
  // twin.
  EXPECT_FALSE(store->pin(m.id, false).pinned);
  // Editing into the twin's wording folds the twin in: one memory, nothing lost.
  const Memory edited = store->edit(m.id, "new   WORDING.");
  EXPECT_EQ(edited.content, "new   WORDING.");
  // One observation from the edited memory plus two from the twin.
  EXPECT_EQ(edited.observationCount, 3);
  EXPECT_TRUE(edited.pinned);
  EXPECT_EQ(store->ofScope(kAcme).size(), 1u);

  // The merge kept the edited memory's id, so this one call empties the scope.
  store->forget(m.id);
  EXPECT_TRUE(store->ofScope(kAcme).empty());
  EXPECT_THROW(store->forget(m.id), MethodError);
  EXPECT_THROW(store->pin("no-such-id", true), MethodError);
  EXPECT_THROW(store->edit("no-such-id", "text"), MethodError);
  EXPECT_THROW(store->edit(twin.id, "text"), MethodError);  // merged away
}

TEST_F(MemoryStoreTest, ForgetWorkspaceRemovesThatWorkspaceAndNothingElse) {
  auto store = open();
  for (int i = 0; i < 5; ++i) store->remember("acme " + std::to_string(i), kAcme, "chat", 0.5);
  store->remember("beta note", kBeta, "chat", 0.5);
  store->remember("global note", kGlobal, "chat", 0.5);
  // The return value is the number of memories removed; a second call finds none and returns 0
  // without throwing.
  EXPECT_EQ(store->forgetWorkspace(*kAcme), 5u);
  EXPECT_TRUE(store->ofScope(kAcme).empty());
  EXPECT_EQ(store->ofScope(kBeta).size(), 1u);
  EXPECT_EQ(store->ofScope(kGlobal).size(), 1u);
  EXPECT_EQ(store->forgetWorkspace(*kAcme), 0u);
}

TEST_F(MemoryStoreTest, SurvivesReopeningAndIsEncryptedOnDisk) {
  std::string id;
  {
    auto store = open();
    id = store->remember("Project Bluebird closes on Friday.", kAcme, "chat", 0.8).id;
    store->pin(id, true);
  }
  // The inner block has already closed the store, so these are the bytes left on disk after a
  // normal close.
  const std::string bytes = fileBytes(file_);
  ASSERT_GT(bytes.size(), 0u);
  EXPECT_EQ(bytes.find("Bluebird"), std::string::npos);
  // An unencrypted SQLite file begins with this text, so its absence shows that the header is
  // encrypted too.
  EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
  EXPECT_EQ(bytes.find("CREATE TABLE"), std::string::npos);
  // Group and others must have no permission bits, leaving access to the owner.
  EXPECT_EQ((fs::status(file_).permissions() & (fs::perms::group_all | fs::perms::others_all)),
            fs::perms::none);

  auto reopened = open();
  const auto all = reopened->recent(std::nullopt, 10);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].id, id);
  EXPECT_EQ(all[0].content, "Project Bluebird closes on Friday.");
  EXPECT_TRUE(all[0].pinned);
  EXPECT_EQ(all[0].workspaceId, kAcme);
}

TEST_F(MemoryStoreTest, AWrongKeyOrAForeignFileIsRefusedAndLeftAlone) {
  { open()->remember("Keep me.", kGlobal, "chat", 0.5); }
  const std::string before = fileBytes(file_);
  std::string wrong = key_;
  // Swaps one digit for a different valid one, so the key is well formed but wrong and is refused
  // for not matching the file, not for its shape.
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  EXPECT_THROW(MemoryStore::open(file_, wrong), MethodError);
  // A failed open must not write to the file, or the real key might no longer open it.
  EXPECT_EQ(fileBytes(file_), before);
  EXPECT_EQ(open()->recent(std::nullopt, 10).size(), 1u);

  // These have the wrong length or, for the row of 64 "g" characters, the right length without
  // being hex.
  for (const std::string& bad :
       std::vector<std::string>{"", "abc", std::string(64, 'g'), key_ + "00"}) {
    EXPECT_THROW(MemoryStore::open(dir_ / "other.db", bad), MethodError) << bad;
  }
  // The key is checked before the database is created, so a malformed key leaves no file behind.
  EXPECT_FALSE(fs::exists(dir_ / "other.db"));

  // A plain, unencrypted database at the path is not taken over.
  const fs::path plain = dir_ / "plain.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(plain.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES('clear');", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  // Closed before its bytes are read, so the comparison below covers a finished file.
  sqlite3_close(db);
  const std::string plainBefore = fileBytes(plain);
  EXPECT_THROW(MemoryStore::open(plain, key_), MethodError);
  EXPECT_EQ(fileBytes(plain), plainBefore);
}

}  // namespace
}  // namespace engine
