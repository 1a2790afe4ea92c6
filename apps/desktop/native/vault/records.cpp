/*
 * Builds the JSON form of each record by moving the texts out of the function's own copy, so long
 * turn contents need not be copied again.
 */
#include "vault/records.hpp"

namespace tessaline {

namespace {

// An absent value becomes null, so the member is still there for the reader. A present one is
// moved out, so call this once for each field.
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

}  // namespace tessaline
