#pragma once
// The vault records the storage commands take and answer, with their JSON forms (members in
// the fixed order the interface reads). Their readers from a command's argument are the
// command layer's (commands/record_readers.hpp).
#include <optional>
#include <string>

#include "common/json.hpp"

namespace tessaline {

struct WorkspaceRecord {
  std::string id;
  std::string name;
  std::string description;
  std::string createdAt;
  std::string updatedAt;
};

struct ConversationRecord {
  std::string id;
  std::optional<std::string> workspaceId;  // none: Global memory
  std::string title;
  std::string startedAt;
};

struct ConversationTurnRecord {
  std::string id;
  std::string conversationId;
  std::string role;
  std::string content;
  std::optional<std::string> model;
  std::string occurredAt;
};

// Taken by value: a record that is not needed any more moves its texts into the reply.
Json toJson(WorkspaceRecord record);
Json toJson(ConversationRecord record);
Json toJson(ConversationTurnRecord record);

}  // namespace tessaline
