#pragma once
// Prepared statements with numbered parameters (?1, ?2, ...) and one-shot transactions.
// Every database failure is thrown as StorageError, a command error carrying the `Storage`
// sentence; the database's own code and text stay inside for callers that must tell
// constraint failures apart, and never reach the person.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vault/vault_problem.hpp"

namespace tessaline {

struct StorageError : base::CodedError {
  int sqliteCode;             // extended result code
  std::string sqliteMessage;  // the database's own text, for the host's own decisions only
  StorageError(int resultCode, std::string text)
      : base::CodedError("vault_error", vaultProblemMessage(VaultProblem::Storage)),
        sqliteCode(resultCode),
        sqliteMessage(std::move(text)) {}
};

class Statement {
 public:
  // Prepares one statement; a failure to prepare throws StorageError.
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as written in the SQL (?1, ?2, ...).
  Statement& bindText(int index, std::string_view text);
  // Binds null when there is no text.
  Statement& bindOptText(int index, const std::optional<std::string>& text);
  Statement& bindInt(int index, std::int64_t value);
  Statement& bindNull(int index);

  // Steps once: true when a row is ready to read, false when the statement is done.
  bool step();
  // Steps until done (for statements that return no rows).
  void run();
  // Makes the statement ready to run again, keeping its bindings.
  void reset();

  // Column readers for the current row, numbered from 0. A null where text or an integer is
  // required is a storage failure.
  std::string text(int column) const;
  std::optional<std::string> optText(int column) const;
  std::int64_t integer(int column) const;
  bool isNull(int column) const;

 private:
  [[noreturn]] void fail() const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL without parameters or rows (for example "begin"); a failure throws StorageError.
void execute(sqlite3* db, const char* sql);

// One transaction: begun on construction, rolled back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  sqlite3* db_;
  bool open_ = true;
};

}  // namespace tessaline
