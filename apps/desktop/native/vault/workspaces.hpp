#pragma once
// Statements on the workspaces table. Call them under the vault lock (withVault); database
// failures throw StorageError.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "vault/records.hpp"

namespace tessaline {

// Every workspace, by name in byte order (upper case before lower case).
std::vector<WorkspaceRecord> listWorkspaces(sqlite3* db);

// Inserts a new id; an existing id keeps its created_at and takes the new name, description
// and `now`. The record's own updatedAt is not stored: the stored time is the host's.
void saveWorkspace(sqlite3* db, const WorkspaceRecord& record, const std::string& now);

// Deletes the workspace; the schema's cascades take its documents (with their map entries) and
// its conversations (with their turns). Its hidden words stay. An unknown id is not an error.
void deleteWorkspace(sqlite3* db, const std::string& id);

bool workspaceExists(sqlite3* db, const std::string& id);

}  // namespace tessaline
