/*
 * Stores memories in one encrypted SQLite table and ranks them in process when they are searched.
 * Opening checks the key, proves it against the file, creates the schema and seeds the ordering
 * counter, in that order. The public methods that use the table then take the store's mutex,
 * because the connection, its change count and the counter are shared; the private helpers expect
 * it to be held already. Rows are identified by id, but a unique pair of scope key and content
 * hash decides what counts as the same memory, and both remember and edit are built around that
 * pair. SQLite failures are turned into readable sentences by fail.
 */
#include "memory/memory_store.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/trim.hpp"
#include "ranking/passage_ranker.hpp"
#include "ranking/terms.hpp"

namespace engine {
namespace {

// Each statement is IF NOT EXISTS, so running this on every open leaves an existing table alone.
// The unique index is what remember's ON CONFLICT clause names; without it that insert would not
// prepare.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS memories(
  id TEXT PRIMARY KEY,
  scope_key TEXT NOT NULL,
  workspace_id TEXT,
  content TEXT NOT NULL,
  content_key TEXT NOT NULL,
  source TEXT NOT NULL,
  confidence REAL NOT NULL,
  pinned INTEGER NOT NULL DEFAULT 0,
  observation_count INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  touched INTEGER NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS memories_scope_content ON memories(scope_key, content_key);
CREATE INDEX IF NOT EXISTS memories_touched ON memories(touched);
)sql";

// readMemory reads these by position, so a change of order or a new column here must be matched
// there.
constexpr const char* kColumns =
    "id, workspace_id, content, source, confidence, pinned, observation_count, created_at, "
    "updated_at, touched";

// The rowid settles equal touched values, the higher rowid first, so the order is fully
// determined.
constexpr const char* kReviewOrder = " ORDER BY pinned DESC, touched DESC, rowid DESC";

const char* const kUnreadable =
    "The engine's memory could not be read: the file is damaged or the key given for it does not "
    "match. Nothing in it was changed.";
const char* const kNotFound = "That memory was not found. It may already have been forgotten.";

// Picks the sentence from the connection's last error code, so it must run before another call on
// that connection replaces the code. The word passed as what completes the general sentence, such
// as "read" or "saved".
[[noreturn]] void fail(sqlite3* db, const char* what) {
  const int code = db ? sqlite3_errcode(db) : SQLITE_ERROR;
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) throw MethodError(kUnreadable);
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    throw MethodError("The engine's memory is in use by another program. Try again in a moment.");
  }
  if (code == SQLITE_FULL) {
    throw MethodError("The engine's memory could not be saved because the disk is full.");
  }
  throw MethodError(std::string("The engine's memory could not be ") + what + ".");
}

// One prepared statement, finalised on every path.
class Statement {
 public:
  // On a prepare error SQLite leaves stmt_ null, so throwing here leaks nothing even though the
  // destructor will not run.
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
      fail(db, "read");
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary
  // such as the result of newId() may be passed directly.
  Statement& bind(int i, std::string_view text) {
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // Global memory is stored as NULL, which readMemory turns back into an empty Scope.
  Statement& bindScope(int i, const Scope& scope) {
    if (scope) return bind(i, std::string_view(*scope));
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // With this and the double overload, a plain int argument would be ambiguous, so callers pass
  // std::int64_t explicitly.
  Statement& bind(int i, std::int64_t value) {
    sqlite3_bind_int64(stmt_, i, value);
    return *this;
  }
  Statement& bind(int i, double value) {
    sqlite3_bind_double(stmt_, i, value);
    return *this;
  }
  // True while a row is available.
  bool step(const char* what = "saved") {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, what);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql, const char* what) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, what);
}

// Rolls back unless committed, so a failure half-way leaves the file as it was.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at once, so another writer is met here and not between a later
  // read and the write that depends on it. If this throws, the destructor does not run and there
  // is nothing to roll back.
  explicit Transaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE", "saved"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    exec(db_, "COMMIT", "saved");
    // Set only after COMMIT succeeds; a failed commit throws with done_ still false, and the
    // destructor rolls back.
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

// The text is fetched before its byte count, since the fetch may convert the value and change its
// length. Using the count keeps embedded zero bytes, and NULL becomes an empty string.
std::string columnText(sqlite3_stmt* s, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
              : std::string();
}

Memory readMemory(sqlite3_stmt* s) {
  Memory m;
  m.id = columnText(s, 0);
  if (sqlite3_column_type(s, 1) != SQLITE_NULL) m.workspaceId = columnText(s, 1);
  m.content = columnText(s, 2);
  m.source = columnText(s, 3);
  m.confidence = sqlite3_column_double(s, 4);
  m.pinned = sqlite3_column_int(s, 5) != 0;
  m.observationCount = sqlite3_column_int64(s, 6);
  m.createdAt = columnText(s, 7);
  m.updatedAt = columnText(s, 8);
  m.touched = sqlite3_column_int64(s, 9);
  return m;
}

// True for an empty string, so the caller checks the length as well.
bool isHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Content is the same memory when it differs only in ASCII case and spacing. The key is a
// SHA-256 of that form, so the file does not hold the content twice.
std::string contentKey(std::string_view content) {
  std::string normal;
  normal.reserve(content.size());
  // A run of spacing is only noted here and written as one space when the next visible character
  // arrives. "Buy \t Milk" becomes "buy milk", and spacing at either end never gets written.
  bool space = false;
  for (char c : tessaline::base::trim(content)) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !normal.empty()) normal.push_back(' ');
    space = false;
    // Only A to Z are folded; bytes of non-ASCII characters pass through unchanged, so "É" and "é"
    // stay different.
    normal.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(normal.data(), normal.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  // Two digits per byte, high half first: 0x2f gives "2f", and the 32-byte digest gives 64
  // characters.
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

std::string newId() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) {
    throw MethodError("The engine could not make an identifier for this memory.");
  }
  // Marks the random bytes as a version 4 UUID: the high half of byte 6 becomes 4 (0xAB to 0x4B),
  // and the top two bits of byte 8 become 10 (0xFF to 0xBF). The text is 36 characters, plus the
  // terminating zero.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  char out[37];
  std::snprintf(out, sizeof out,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return out;
}

// Whole seconds in UTC, for display. Two changes within one second get the same text, which is why
// ordering relies on touched instead.
std::string nowRfc3339() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S+00:00", &tm);
  return out;
}

// The limit applies after trimming, so surrounding spacing does not count and exactly
// kMaxMemoryBytes bytes is still accepted. Callers store the trimmed text returned here and derive
// its key from it.
std::string checkedContent(std::string_view content) {
  const std::string_view trimmed = tessaline::base::trim(content);
  if (trimmed.empty()) throw MethodError("There is nothing to remember: the text is empty.");
  if (trimmed.size() > kMaxMemoryBytes) {
    throw MethodError("That is too long to remember: a memory can be at most 20,000 characters.");
  }
  return std::string(trimmed);
}

}  // namespace

// The prefix keeps the two kinds apart: a workspace whose id is "global" is stored under
// "workspace:global".
std::string scopeStorageKey(const Scope& scope) {
  return scope ? "workspace:" + *scope : std::string("global");
}

// The ordering key touched is left out of the answer, and Global memory is given as an explicit
// null workspaceId.
Json memoryToJson(const Memory& m) {
  Json j = Json::object();
  j["id"] = m.id;
  j["content"] = m.content;
  j["workspaceId"] = m.workspaceId ? Json(*m.workspaceId) : Json(nullptr);
  j["pinned"] = m.pinned;
  j["observationCount"] = m.observationCount;
  j["source"] = m.source;
  j["confidence"] = m.confidence;
  j["createdAt"] = m.createdAt;
  j["updatedAt"] = m.updatedAt;
  return j;
}

std::unique_ptr<MemoryStore> MemoryStore::open(const std::filesystem::path& file,
                                               std::string_view keyHex) {
  // Checked before the file is opened, so a malformed key never creates one. It also ensures that
  // no quote can reach the key literal built below.
  if (keyHex.size() != 64 || !isHex(keyHex)) {
    throw MethodError(
        "The key given for the engine's memory is not 64 hexadecimal digits, so the memory was "
        "not opened.");
  }
  sqlite3* db = nullptr;
  const mode_t previous = ::umask(077);  // the file and its journal: readable by this user only
  const int rc =
      sqlite3_open_v2(file.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  ::umask(previous);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it still has to be closed.
    sqlite3_close(db);
    throw MethodError("The engine's memory file could not be opened in its data folder.");
  }
  // The store owns the connection from here on, so any throw below closes it.
  std::unique_ptr<MemoryStore> store(new MemoryStore(db));
  // Raw key form: SQLCipher uses the bytes as the key, with no passphrase derivation.
  std::string spec = "x'" + std::string(keyHex) + "'";
  // The key has to be set before the first statement touches the database. The text is 67 bytes:
  // 64 digits plus x and two quotes. It is wiped before the result is looked at, so the failure
  // path wipes it too.
  const int keyed = sqlite3_key(db, spec.data(), static_cast<int>(spec.size()));
  OPENSSL_cleanse(spec.data(), spec.size());
  if (keyed != SQLITE_OK) throw MethodError(kUnreadable);
  // A locked file is retried for up to two seconds before SQLite reports it busy and fail says
  // another program is using it.
  sqlite3_busy_timeout(db, 2000);
  // Reading the schema is the first access that decrypts a page: a wrong key fails here, before
  // anything is written.
  exec(db, "SELECT count(*) FROM sqlite_master", "read");
  exec(db, "PRAGMA secure_delete = ON; PRAGMA temp_store = MEMORY;", "opened");
  exec(db, kSchema, "prepared");
  // An empty table gives 0. Otherwise the counter resumes from the highest stored value, so new
  // changes sort after old ones even if the clock has since been set back.
  Statement last(db, "SELECT coalesce(max(touched), 0) FROM memories");
  if (last.step("read")) store->lastTouch_ = sqlite3_column_int64(last.get(), 0);
  return store;
}

MemoryStore::MemoryStore(sqlite3* db) : db_(db) {}

MemoryStore::~MemoryStore() {
  sqlite3_close(db_);
}

// Gives the current time in microseconds, or one more than the last value if the clock has not
// moved past it. With a last value of 1000, a clock reading 1000 or 900 gives 1001. Call it with
// the mutex held.
std::int64_t MemoryStore::nextTouch() {
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  lastTouch_ = std::max<std::int64_t>(now, lastTouch_ + 1);
  return lastTouch_;
}

// Runs a select over kColumns and binds args as text to ?1, ?2 and so on. It takes no lock: the
// mutex is not recursive, so locking here would deadlock the callers that already hold it.
std::vector<Memory> MemoryStore::query(const std::string& sql,
                                       const std::vector<std::string>& args) {
  Statement s(db_, sql);
  for (std::size_t i = 0; i < args.size(); ++i) s.bind(static_cast<int>(i + 1), args[i]);
  std::vector<Memory> out;
  while (s.step("read")) out.push_back(readMemory(s.get()));
  return out;
}

std::optional<Memory> MemoryStore::byId(const std::string& id) {
  auto rows = query(std::string("SELECT ") + kColumns + " FROM memories WHERE id = ?1", {id});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// One upsert covers both the new and the repeated case. "Likes tea" at 0.5 followed by "likes
// TEA" at 0.8 in the same scope leaves one row with the first wording, source, id and creation
// time, a count of 2 and confidence 0.8.
Memory MemoryStore::remember(std::string_view content, const Scope& scope, std::string_view source,
                             double confidence) {
  const std::string text = checkedContent(content);
  const std::string key = contentKey(text);
  const std::string scopeKey = scopeStorageKey(scope);
  std::lock_guard lock(mutex_);
  const std::string now = nowRfc3339();
  Transaction tx(db_);
  {
    Statement s(db_,
                "INSERT INTO memories(id, scope_key, workspace_id, content, content_key, source, "
                "confidence, pinned, observation_count, created_at, updated_at, touched) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 1, ?8, ?8, ?9) "
                "ON CONFLICT(scope_key, content_key) DO UPDATE SET "
                "observation_count = observation_count + 1, "
                "confidence = max(confidence, excluded.confidence), "
                "updated_at = excluded.updated_at, touched = excluded.touched");
    // On a conflict this new id is discarded and the existing row keeps its own.
    s.bind(1, newId()).bind(2, scopeKey).bindScope(3, scope).bind(4, text).bind(5, key);
    s.bind(6, source).bind(7, confidence).bind(8, now).bind(9, nextTouch());
    s.step();
  }
  // Looked up by scope and content key because the id generated above may not be the stored one.
  auto rows = query(std::string("SELECT ") + kColumns +
                        " FROM memories WHERE scope_key = ?1 AND content_key = ?2",
                    {scopeKey, key});
  tx.commit();
  if (rows.empty()) fail(db_, "saved");
  return rows.front();
}

// An absent outer optional means every scope, while a present one holding nullopt means Global
// memory only.
std::vector<Memory> MemoryStore::recent(const std::optional<Scope>& scope, std::size_t limit) {
  std::lock_guard lock(mutex_);
  std::string sql = std::string("SELECT ") + kColumns + " FROM memories";
  std::vector<std::string> args;
  if (scope) {
    sql += " WHERE scope_key = ?1";
    args.push_back(scopeStorageKey(*scope));
  }
  sql += kReviewOrder;
  // The limit is a number formatted here, so it can be joined to the SQL; texts go through bound
  // parameters.
  sql += " LIMIT " + std::to_string(limit);
  return query(sql, args);
}

std::vector<Memory> MemoryStore::ofScope(const Scope& scope) {
  std::lock_guard lock(mutex_);
  return query(
      std::string("SELECT ") + kColumns + " FROM memories WHERE scope_key = ?1" + kReviewOrder,
      {scopeStorageKey(scope)});
}

std::vector<Memory> MemoryStore::search(std::string_view text, const std::optional<Scope>& scope,
                                        std::size_t limit) {
  const auto terms = distinctQueryTerms(text, 64);
  std::vector<Memory> all;
  {
    // The lock covers only the read. Ranking then works on copies, so a long search does not hold
    // up other calls.
    std::lock_guard lock(mutex_);
    std::string sql = std::string("SELECT ") + kColumns + " FROM memories";
    std::vector<std::string> args;
    if (scope) {
      sql += " WHERE scope_key = ?1";
      args.push_back(scopeStorageKey(*scope));
    }
    all = query(sql + kReviewOrder, args);
  }
  if (terms.empty()) return {};
  // Each memory is one passage of its own; BM25 keeps the ranking consistent with the context.
  std::vector<std::string_view> documents;
  std::vector<Passage> passages;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // These are views into the strings held by all, which must not be changed or resized until
    // ranking is done.
    documents.push_back(all[i].content);
    // Passage i spans the whole content of memory i, from byte 0 to its size, so a result's index
    // leads straight back into all.
    passages.push_back(Passage{i, 0, all[i].content.size(), 1, 1});
  }
  std::vector<Memory> out;
  for (const auto& r : rankPassages(documents, passages, terms)) {
    // Stopping at the first score of zero or less relies on results arriving best first.
    if (r.score <= 0 || out.size() >= limit) break;
    out.push_back(all[r.index]);
  }
  return out;
}

Memory MemoryStore::pin(const std::string& id, bool pinned) {
  std::lock_guard lock(mutex_);
  // Neither touched nor updated_at changes, so an unpinned memory returns to its former place in
  // the order.
  Statement s(db_, "UPDATE memories SET pinned = ?2 WHERE id = ?1");
  s.bind(1, id).bind(2, std::int64_t{pinned ? 1 : 0});
  s.step();
  // SQLite counts matched rows even when the value stays the same, so pinning an already pinned
  // memory is not mistaken for a missing one. The count must be read before another write on this
  // connection.
  if (sqlite3_changes(db_) == 0) throw MethodError(kNotFound);
  return *byId(id);
}

// The edited memory keeps its id, source and confidence; a twin contributes only its count and
// pin. Editing a memory seen 3 times into the wording of a pinned one seen twice leaves one pinned
// memory with a count of 5.
Memory MemoryStore::edit(const std::string& id, std::string_view content) {
  const std::string text = checkedContent(content);
  const std::string key = contentKey(text);
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  auto current = byId(id);
  if (!current) throw MethodError(kNotFound);
  const std::string scopeKey = scopeStorageKey(current->workspaceId);
  // The new wording may already be remembered in this scope: fold that memory into this one.
  Statement twin(db_,
                 "SELECT id, observation_count, pinned FROM memories "
                 "WHERE scope_key = ?1 AND content_key = ?2 AND id <> ?3");
  // The memory's own row is excluded, so an edit that changes only case or spacing does not find
  // and delete itself.
  twin.bind(1, scopeKey).bind(2, key).bind(3, id);
  std::int64_t extraObservations = 0;
  bool extraPinned = false;
  if (twin.step("read")) {
    const std::string twinId = columnText(twin.get(), 0);
    extraObservations = sqlite3_column_int64(twin.get(), 1);
    extraPinned = sqlite3_column_int(twin.get(), 2) != 0;
    // The twin goes before the update, since the unique index would refuse two rows with the same
    // scope and content key. Both steps share the transaction, so a failed update brings the twin
    // back.
    Statement drop(db_, "DELETE FROM memories WHERE id = ?1");
    drop.bind(1, twinId);
    drop.step();
  }
  Statement s(db_,
              "UPDATE memories SET content = ?2, content_key = ?3, updated_at = ?4, touched = ?5, "
              "observation_count = observation_count + ?6, pinned = max(pinned, ?7) WHERE id = ?1");
  s.bind(1, id).bind(2, text).bind(3, key).bind(4, nowRfc3339()).bind(5, nextTouch());
  s.bind(6, extraObservations).bind(7, std::int64_t{extraPinned ? 1 : 0});
  s.step();
  // Read back before the commit, so a failure to read also undoes the edit.
  auto updated = byId(id);
  tx.commit();
  return *updated;
}

void MemoryStore::forget(const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM memories WHERE id = ?1");
  s.bind(1, id);
  s.step();
  // No matching row is an error here, so forgetting the same id twice throws the second time.
  if (sqlite3_changes(db_) == 0) throw MethodError(kNotFound);
}

std::size_t MemoryStore::forgetWorkspace(const std::string& workspaceId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM memories WHERE scope_key = ?1");
  // The id is always wrapped as a workspace scope, so no value passed in can select Global memory.
  // A workspace without memories returns 0 and is not an error.
  s.bind(1, scopeStorageKey(Scope(workspaceId)));
  s.step();
  return static_cast<std::size_t>(sqlite3_changes(db_));
}

}  // namespace engine
