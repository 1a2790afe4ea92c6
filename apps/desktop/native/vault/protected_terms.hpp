#pragma once
// Statements on protected_terms, the hidden words of a scope ("global" or a workspace id).
// Call them under the vault lock (withVault); database failures throw StorageError.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace tessaline {

// Replaces the scope's words in one transaction: all of them are written with the same `now`,
// a repeated term is kept once, terms are stored exactly as given, and an empty list clears the
// scope. Any failure rolls back, leaving the earlier words.
void saveProtectedTerms(sqlite3* db, const std::string& scope,
                        const std::vector<std::string>& terms, const std::string& now);

// The scope's words in byte order.
std::vector<std::string> loadProtectedTerms(sqlite3* db, const std::string& scope);

}  // namespace tessaline
