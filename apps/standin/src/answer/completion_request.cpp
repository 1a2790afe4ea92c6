#include "answer/completion_request.hpp"

#include "http/api_error.hpp"
#include "http/json_io.hpp"

namespace standin {

namespace {
constexpr std::size_t kMaxMessages = 200;
constexpr long long kMaxOutputTokens = 64000;
}  // namespace

const std::string& CompletionRequest::payload() const {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->role == "user") return it->content;
  }
  return messages.back().content;
}

CompletionRequest parse_completion_request(const nlohmann::json& body) {
  CompletionRequest request;
  auto messages = body.find("messages");
  if (messages == body.end() || !messages->is_array() || messages->empty()) {
    throw invalid_request("The field messages must be a list with at least one message.");
  }
  if (messages->size() > kMaxMessages) {
    throw invalid_request("The field messages may hold at most 200 messages.");
  }
  bool has_user = false;
  for (const auto& message : *messages) {
    if (!message.is_object()) throw invalid_request("Each message must be an object.");
    const std::string role = required_string(message, "role");
    if (role != "user" && role != "assistant") {
      throw invalid_request("A message role must be user or assistant.");
    }
    has_user = has_user || role == "user";
    request.messages.push_back({role, required_string(message, "content")});
  }
  if (!has_user) throw invalid_request("The messages must include a user message.");
  request.maxOutputTokens = optional_count(body, "maxOutputTokens");
  if (request.maxOutputTokens &&
      (*request.maxOutputTokens < 1 || *request.maxOutputTokens > kMaxOutputTokens)) {
    throw invalid_request("The field maxOutputTokens must be between 1 and 64000.");
  }
  request.workspaceId = optional_string(body, "workspaceId");
  request.globalMemory = optional_bool(body, "globalMemory");
  request.workflowId = optional_string(body, "workflowId");
  request.commands = optional_string(body, "commands");
  if (request.commands && *request.commands != "zsh" && *request.commands != "powershell") {
    throw invalid_request("The field commands must be zsh, powershell or null.");
  }
  return request;
}

}  // namespace standin
