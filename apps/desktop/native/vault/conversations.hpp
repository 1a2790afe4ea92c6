#pragma once
// Statements on conversations and their turns. Call them under the vault lock (withVault);
// database failures throw StorageError, sealing failures SealFailed / UnsealFailed.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "vault/records.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

// Every conversation, newest first by started_at.
std::vector<ConversationRecord> listConversations(sqlite3* db);

// Inserts a new id; for an existing id only the title changes (its workspace and start stay).
// The workspace is not checked here: the caller does that first (NoWorkspace).
void saveConversation(sqlite3* db, const ConversationRecord& record);

// Deletes the conversation and, through the cascade, its turns. An unknown id is not an error.
void deleteConversation(sqlite3* db, const std::string& id);

// Seals the content and inserts the turn. A repeated turn id or an unknown conversation
// violates the schema (StorageError); nothing is written on any failure.
void appendTurn(sqlite3* db, const VaultKey& key, const ConversationTurnRecord& record);

// Deletes these turns of the conversation, all or none; ids it does not hold are passed over,
// so a turn of another conversation is never touched.
void deleteTurns(sqlite3* db, const std::string& conversationId,
                 const std::vector<std::string>& ids);

// The conversation's turns, oldest first by the text of occurred_at, content unsealed. One value
// that cannot be unsealed fails the whole read; an unknown conversation gives no turns.
std::vector<ConversationTurnRecord> conversationTurns(sqlite3* db, const VaultKey& key,
                                                      const std::string& conversationId);

}  // namespace tessaline
