/*
 * Replaces and reads the word list of one scope, treating the list as a whole rather than changing
 * single words.
 */
#include "vault/protected_terms.hpp"

#include "vault/statement.hpp"

namespace tessaline {

void saveProtectedTerms(sqlite3* db, const std::string& scope,
                        const std::vector<std::string>& terms, const std::string& now) {
  Transaction transaction(db);
  Statement clear(db, "delete from protected_terms where scope = ?1");
  clear.bindText(1, scope).run();
  // The primary key (scope, term) is what makes a repeated term a conflict, which is then ignored.
  Statement insert(db,
                   "insert or ignore into protected_terms (scope, term, created_at)\n"
                   "values (?1, ?2, ?3)");
  // Bindings survive a reset, so the scope and time are bound once and the loop changes only ?2.
  insert.bindText(1, scope).bindText(3, now);
  for (const std::string& term : terms) {
    insert.bindText(2, term).run();
    insert.reset();
  }
  transaction.commit();
}

std::vector<std::string> loadProtectedTerms(sqlite3* db, const std::string& scope) {
  Statement select(db, "select term from protected_terms where scope = ?1 order by term");
  select.bindText(1, scope);
  std::vector<std::string> out;
  while (select.step()) out.push_back(select.text(0));
  return out;
}

}  // namespace tessaline
