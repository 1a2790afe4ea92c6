#include "vault/records.hpp"

namespace tessaline {

namespace {

Json optionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

Json toJson(const WorkspaceRecord& r) {
  return Json{{"id", r.id},
              {"name", r.name},
              {"description", r.description},
              {"createdAt", r.createdAt},
              {"updatedAt", r.updatedAt}};
}

Json toJson(const ConversationRecord& r) {
  return Json{{"id", r.id},
              {"workspaceId", optionalText(r.workspaceId)},
              {"title", r.title},
              {"startedAt", r.startedAt}};
}

Json toJson(const ConversationTurnRecord& r) {
  return Json{
      {"id", r.id},           {"conversationId", r.conversationId}, {"role", r.role},
      {"content", r.content}, {"model", optionalText(r.model)},     {"occurredAt", r.occurredAt}};
}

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
