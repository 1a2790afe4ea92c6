/*
 * Each function prepares its own statement, binds values by position and runs it on the caller's
 * connection. Turn content is the one column that passes through seal on the way in and unseal on
 * the way out; titles, roles and times are stored as given. Only deleteTurns opens a transaction,
 * because it alone runs several writes.
 */
#include "vault/conversations.hpp"

#include "vault/seal.hpp"
#include "vault/statement.hpp"

namespace tessaline {

std::vector<ConversationRecord> listConversations(sqlite3* db) {
  Statement select(db,
                   "select id, workspace_id, title, started_at from conversations "
                   "order by started_at desc");
  std::vector<ConversationRecord> out;
  while (select.step()) {
    // The braces fill ConversationRecord by position, so the select's column order must match the
    // order of its fields.
    out.push_back({select.text(0), select.optText(1), select.text(2), select.text(3)});
  }
  return out;
}

void saveConversation(sqlite3* db, const ConversationRecord& record) {
  Statement upsert(db,
                   "insert into conversations (id, workspace_id, title, started_at)\n"
                   "values (?1, ?2, ?3, ?4)\n"
                   "on conflict (id) do update set title = ?3");
  // Parameter 3 is bound once but used twice, as the inserted title and as the replacement on
  // conflict. Workspace and start time are bound even when the row exists, and then go unused.
  upsert.bindText(1, record.id)
      .bindOptText(2, record.workspaceId)
      .bindText(3, record.title)
      .bindText(4, record.startedAt)
      .run();
}

void deleteConversation(sqlite3* db, const std::string& id) {
  Statement remove(db, "delete from conversations where id = ?1");
  remove.bindText(1, id).run();
}

void appendTurn(sqlite3* db, const VaultKey& key, const ConversationTurnRecord& record) {
  // Sealing comes before the insert is prepared, so a failure here leaves the table untouched.
  const std::string sealed = seal(key, record.content);
  Statement insert(db,
                   "insert into conversation_turns (id, conversation_id, role, content, model, "
                   "occurred_at)\n"
                   "values (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.bindText(1, record.id)
      .bindText(2, record.conversationId)
      .bindText(3, record.role)
      .bindText(4, sealed)
      .bindOptText(5, record.model)
      .bindText(6, record.occurredAt)
      .run();
}

void deleteTurns(sqlite3* db, const std::string& conversationId,
                 const std::vector<std::string>& ids) {
  // A throw inside the loop skips the commit, which is what makes the deletion all or none. An
  // empty list commits without deleting.
  Transaction transaction(db);
  for (const std::string& id : ids) {
    Statement remove(db, "delete from conversation_turns where conversation_id = ?1 and id = ?2");
    remove.bindText(1, conversationId).bindText(2, id).run();
  }
  transaction.commit();
}

// Times are compared as text: "09:30:05+00:00" sorts before "09:30:05.120+00:00" because '+'
// precedes '.'. Values with different offsets would not sort by instant.
std::vector<ConversationTurnRecord> conversationTurns(sqlite3* db, const VaultKey& key,
                                                      const std::string& conversationId) {
  Statement select(db,
                   "select id, conversation_id, role, content, model, occurred_at\n"
                   "from conversation_turns\n"
                   "where conversation_id = ?1\n"
                   "order by occurred_at");
  select.bindText(1, conversationId);
  std::vector<ConversationTurnRecord> out;
  while (select.step()) {
    out.push_back({select.text(0), select.text(1), select.text(2), unseal(key, select.text(3)),
                   select.optText(4), select.text(5)});
  }
  return out;
}

}  // namespace tessaline
