#include "vault/records.hpp"

namespace tessaline {

namespace {

Json optionalText(std::optional<std::string>& text) {
  return text ? Json(std::move(*text)) : Json(nullptr);
}

}  // namespace

Json toJson(WorkspaceRecord r) {
  return Json{{"id", std::move(r.id)},
              {"name", std::move(r.name)},
              {"description", std::move(r.description)},
              {"createdAt", std::move(r.createdAt)},
              {"updatedAt", std::move(r.updatedAt)}};
}

Json toJson(ConversationRecord r) {
  return Json{{"id", std::move(r.id)},
              {"workspaceId", optionalText(r.workspaceId)},
              {"title", std::move(r.title)},
              {"startedAt", std::move(r.startedAt)}};
}

Json toJson(ConversationTurnRecord r) {
  return Json{{"id", std::move(r.id)},          {"conversationId", std::move(r.conversationId)},
              {"role", std::move(r.role)},      {"content", std::move(r.content)},
              {"model", optionalText(r.model)}, {"occurredAt", std::move(r.occurredAt)}};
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
