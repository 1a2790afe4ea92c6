#pragma once
// The one model call the host makes itself: a system text and the conversation's turns sent
// straight to the person's provider with their saved key and model, answered whole.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/http_client.hpp"
#include "common/json.hpp"
#include "own_keys/own_key_provider.hpp"
#include "own_keys/provider_call.hpp"

namespace tessaline {

struct ConversationTurn {
  std::string role;
  std::string content;
};

struct OwnKeyAnswer {
  std::string text;
  std::string model;
  std::uint64_t inputTokens = 0;
  std::uint64_t outputTokens = 0;
  std::uint64_t latencyMs = 0;
  // The question went without placeholders (the person's own server on this computer only).
  bool sentInClear = false;
};

Json toJson(const OwnKeyAnswer& answer);

inline constexpr std::uint64_t kMaxOutputTokensLimit = 8192;

// The output limit sent: 0 raised to 1, anything above 8192 lowered to 8192.
std::uint64_t boundedOutputTokens(std::uint64_t requested);

// The provider's request for the saved model (turns with the role "system" are left out).
ProviderRequest completionRequest(OwnKeyProvider provider, const std::string& model,
                                  const std::string& system,
                                  const std::vector<ConversationTurn>& turns,
                                  std::uint64_t maxOutputTokens);

// Reads a 2xx reply; a reply without its text, or whose text is blank, throws OwnKeyFailure
// (Unreadable). `savedModel` answers for a reply that names no model. Latency is left 0.
OwnKeyAnswer readCompletion(OwnKeyProvider provider, const Json& reply,
                            const std::string& savedModel);

// Sends the request and reads the reply, timing the whole; failures throw OwnKeyFailure. Every
// text it answers has the key scrubbed out.
OwnKeyAnswer completeWithOwnKey(const HttpClient& client, OwnKeyProvider provider,
                                const std::string& key, const std::string& model,
                                const std::string& system,
                                const std::vector<ConversationTurn>& turns,
                                std::uint64_t maxOutputTokens);

// What a streamed answer from the person's own server reports while it is written, and how it
// is told to stop. Both are called on the answering thread.
struct ServerAnswerHooks {
  std::function<void(const std::string& piece)> onPiece;  // each new piece, key scrubbed
  std::function<bool()> stopped;                          // true: end the transfer now
};

// The answer was stopped at the person's request before it was whole.
struct ServerAnswerStopped : std::runtime_error {
  ServerAnswerStopped() : std::runtime_error("the answer was stopped") {}
};

// Asks the person's server for a streamed answer (OpenAI-compatible chat completions) and
// reads it as it comes. Failures throw OwnKeyFailure: Unreachable for a server gone, silent too
// long or cut off mid-answer; Refused with the server's words for an error it streamed;
// Unreadable for a body that is not the stream or a blank answer. A stop throws
// ServerAnswerStopped. `latencyMs` covers the whole answer.
OwnKeyAnswer completeWithServer(const HttpClient& client, const ProviderTarget& target,
                                const std::string& key, const std::string& model,
                                const std::string& system,
                                const std::vector<ConversationTurn>& turns,
                                std::uint64_t maxOutputTokens, const ServerAnswerHooks& hooks);

}  // namespace tessaline
