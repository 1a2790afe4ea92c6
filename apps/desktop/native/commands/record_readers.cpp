/*
 * Copies a command's record argument member by member into the vault's record types. Members read
 * with `text` are required, while those read with `optText` may be absent. Only presence and type
 * are settled here, not the form of ids, roles or times.
 */
#include "commands/record_readers.hpp"

namespace tessaline {

WorkspaceRecord readWorkspaceRecord(const RecordReader& in) {
  WorkspaceRecord r;
  r.id = in.text("id");
  r.name = in.text("name");
  r.description = in.text("description");
  r.createdAt = in.text("createdAt");
  r.updatedAt = in.text("updatedAt");
  return r;
}

ConversationRecord readConversationRecord(const RecordReader& in) {
  ConversationRecord r;
  r.id = in.text("id");
  r.workspaceId = in.optText("workspaceId");
  r.title = in.text("title");
  r.startedAt = in.text("startedAt");
  return r;
}

ConversationTurnRecord readConversationTurnRecord(const RecordReader& in) {
  ConversationTurnRecord r;
  r.id = in.text("id");
  r.conversationId = in.text("conversationId");
  r.role = in.text("role");
  r.content = in.text("content");
  r.model = in.optText("model");
  r.occurredAt = in.text("occurredAt");
  return r;
}

}  // namespace tessaline
