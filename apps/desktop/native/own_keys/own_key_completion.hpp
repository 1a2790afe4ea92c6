#pragma once
// The one model call the host makes itself: a system text and the conversation's turns sent
// straight to the person's provider with their saved key and model, answered whole.
#include <cstdint>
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

}  // namespace tessaline
