#pragma once
// Reading a completion request: the sanitised messages and the answer's settings.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

struct ChatMessage {
  std::string role;  // "user" or "assistant"
  std::string content;
};

// What the desktop asks to have answered; only sanitised text ever arrives here.
struct CompletionRequest {
  std::vector<ChatMessage> messages;
  std::optional<long long> maxOutputTokens;
  std::optional<std::string> workspaceId;
  std::optional<bool> globalMemory;
  std::optional<std::string> workflowId;
  std::optional<std::string> commands;  // "zsh" or "powershell"

  // The text to answer: the last user message.
  const std::string& payload() const;
};

// Validates the request body; throws ApiError 400 naming what is wrong.
CompletionRequest parseCompletionRequest(const nlohmann::json& body);

}  // namespace standin
