#pragma once
// Checking a key by listing the models it can use: free, proof that the key works, and real
// suggestions for the model field.
#include <string>
#include <vector>

#include "common/http_client.hpp"
#include "common/json.hpp"
#include "own_keys/own_key_provider.hpp"
#include "own_keys/provider_call.hpp"

namespace tessaline {

// Makes the provider's check requests with the (trimmed) key and answers the chat models it
// lists; a failure throws OwnKeyFailure. Touches nothing but the network.
std::vector<std::string> checkOwnKey(const HttpClient& client, OwnKeyProvider provider,
                                     const std::string& key);

// The models of a server the person runs: its OpenAI-style list ("/v1/models"), or Ollama's
// own ("/api/tags") when the first is not there. The key may be empty (then none is sent).
std::vector<std::string> checkModelServer(const HttpClient& client, const ProviderTarget& target,
                                          const std::string& key);

// The chat model ids of a model-list reply: the provider's own reading, then the shared filter
// of non-chat words, byte order and no duplicates. A missing or odd list gives no models.
std::vector<std::string> chatModelsOf(OwnKeyProvider provider, const Json& reply);

}  // namespace tessaline
