/*
 * Wraps a prepared SQLite statement from preparation to finalising, and turns its failures into
 * exceptions. Values are bound first, then each step either offers a row to the column readers or
 * ends the statement. A statement borrows its connection, which must stay open for as long as the
 * statement is in use.
 */
#include "vault/statement.hpp"

#include <limits>

namespace tessaline {

namespace {

[[noreturn]] void failWith(sqlite3* db) {
  throw StorageError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // The length is passed as an int; a larger size could turn negative, which SQLite takes as "read
  // up to the first NUL".
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw StorageError(SQLITE_TOOBIG, "statement too long");
  }
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
          SQLITE_OK ||
      stmt_ == nullptr) {
    // Code and text are copied before finalising, which may change what the connection reports.
    // The destructor does not run when a constructor throws, so the statement is released here.
    int code = sqlite3_extended_errcode(db_);
    std::string text = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt_);
    throw StorageError(code, text);
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

void Statement::fail() const {
  failWith(db_);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before the
// statement is stepped.
Statement& Statement::bindText(int index, std::string_view text) {
  // sqlite3_bind_text64 takes the length as is, so texts holding NUL characters stay whole.
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    fail();
  }
  return *this;
}

Statement& Statement::bindOptText(int index, const std::optional<std::string>& text) {
  return text ? bindText(index, *text) : bindNull(index);
}

Statement& Statement::bindInt(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail();
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail();
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement's own failure code is on the connection; reset so it can be finalised cleanly.
  int code = sqlite3_extended_errcode(db_);
  std::string text = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  throw StorageError(code, text);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
  if (isNull(column)) throw StorageError(SQLITE_MISMATCH, "null where text was expected");
  // The text is fetched before its size, because fetching can convert the value and change its
  // byte count.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  int size = sqlite3_column_bytes(stmt_, column);
  if (data == nullptr) {
    if (sqlite3_errcode(db_) == SQLITE_NOMEM) fail();
    return std::string();
  }
  return std::string(data, static_cast<std::size_t>(size));
}

std::optional<std::string> Statement::optText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const {
  // Checked first because SQLite would otherwise convert: a null would read as 0 and the text "12"
  // as 12.
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) {
    throw StorageError(SQLITE_MISMATCH, "not an integer");
  }
  return sqlite3_column_int64(stmt_, column);
}

void execute(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) failWith(db);
}

Transaction::Transaction(sqlite3* db) : db_(db) {
  // An immediate begin claims the write lock now, so a competing writer shows up here and not
  // halfway through the work.
  execute(db_, "begin immediate");
}

Transaction::~Transaction() {
  // The result is ignored because a destructor must not throw.
  if (open_) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  execute(db_, "commit");
  // Reached only when the commit succeeded; after a failed one the destructor still rolls back.
  open_ = false;
}

}  // namespace tessaline
