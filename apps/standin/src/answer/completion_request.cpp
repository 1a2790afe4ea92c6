/*
 * Turns a JSON body into a CompletionRequest, or throws at the first field that breaks a rule. The
 * messages are checked and copied first, then the optional settings. The parser insists on at
 * least one user message, and payload() later relies on that to find the text to answer.
 */
#include "answer/completion_request.hpp"

#include "http/api_error.hpp"
#include "http/json_io.hpp"

namespace standin {

namespace {
constexpr std::size_t kMaxMessages = 200;
constexpr long long kMaxOutputTokens = 64000;
}  // namespace

// Searches from the end, so in user, assistant, user the third message is returned. The reference
// points into messages and is valid only while that list is unchanged.
const std::string& CompletionRequest::payload() const {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->role == "user") return it->content;
  }
  // A parsed request has a user message and returns above. One built by hand without any gets its
  // last message, and its list must not be empty.
  return messages.back().content;
}

CompletionRequest parseCompletionRequest(const nlohmann::json& body) {
  CompletionRequest request;
  auto messages = body.find("messages");
  if (messages == body.end() || !messages->is_array() || messages->empty()) {
    throw invalidRequest("The field messages must be a list with at least one message.");
  }
  // Checked before the loop, so an oversized list is refused before any message is copied.
  if (messages->size() > kMaxMessages) {
    throw invalidRequest("The field messages may hold at most 200 messages.");
  }
  bool hasUser = false;
  for (const auto& message : *messages) {
    if (!message.is_object()) throw invalidRequest("Each message must be an object.");
    const std::string role = requiredString(message, "role");
    if (role != "user" && role != "assistant") {
      throw invalidRequest("A message role must be user or assistant.");
    }
    hasUser = hasUser || role == "user";
    request.messages.push_back({role, requiredString(message, "content")});
  }
  if (!hasUser) throw invalidRequest("The messages must include a user message.");
  request.maxOutputTokens = optionalCount(body, "maxOutputTokens");
  // An absent limit stays empty and skips the range check; 1 and 64000 are both accepted.
  if (request.maxOutputTokens &&
      (*request.maxOutputTokens < 1 || *request.maxOutputTokens > kMaxOutputTokens)) {
    throw invalidRequest("The field maxOutputTokens must be between 1 and 64000.");
  }
  request.workspaceId = optionalString(body, "workspaceId");
  request.globalMemory = optionalBool(body, "globalMemory");
  request.workflowId = optionalString(body, "workflowId");
  request.commands = optionalString(body, "commands");
  if (request.commands && *request.commands != "zsh" && *request.commands != "powershell") {
    throw invalidRequest("The field commands must be zsh, powershell or null.");
  }
  return request;
}

}  // namespace standin
