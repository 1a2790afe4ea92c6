#pragma once
// The hidden words in effect for a scope: Global memory's, then the workspace's own, each in
// byte order, without repeating a word already listed. Call under the vault lock.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaline {

std::vector<std::string> termsInEffect(sqlite3* db, const std::optional<std::string>& workspaceId);

// Appends `term` unless it is already in `terms` (exact comparison).
void appendDistinct(std::vector<std::string>& terms, const std::string& term);

}  // namespace tessaline
