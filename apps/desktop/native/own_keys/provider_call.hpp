#pragma once
// One request to a model provider with a person's own key, and the judging of its reply that
// the check and the completion share. The key is sent only in the provider's own header and
// is scrubbed from every provider text the host passes on.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/http_client.hpp"
#include "common/json.hpp"
#include "own_keys/own_key_problem.hpp"
#include "own_keys/own_key_provider.hpp"

namespace tessaline {

struct ProviderRequest {
  std::string method = "GET";
  std::string path;  // with its query, appended to the provider's API origin
  std::vector<std::pair<std::string, std::string>> headers;  // besides the key's own
  std::string body;
};

// Where a request goes: the API origin (or the person's server's base) and, for a server on
// this computer reached over http, the addresses the connection is pinned to.
struct ProviderTarget {
  std::string base;
  std::vector<std::string> pinned;
};

// The provider's own target (its origin or test override); none when the override is refused.
std::optional<ProviderTarget> providerTarget(OwnKeyProvider provider);

// Sends the request with the key's headers and answers the parsed JSON of a 2xx reply; any
// other outcome throws OwnKeyFailure with the problem (see judgeFailure).
Json callProvider(const HttpClient& client, OwnKeyProvider provider, const ProviderRequest& request,
                  const std::string& key);
Json callProvider(const HttpClient& client, OwnKeyProvider provider, const ProviderTarget& target,
                  const ProviderRequest& request, const std::string& key);

// The HTTP request as sent: target, path, the key's headers and the request's own.
HttpRequest providerHttpRequest(OwnKeyProvider provider, const ProviderTarget& target,
                                const ProviderRequest& request, const std::string& key);

// The problem for a reply outside 200 to 299, from its status and its body.
OwnKeyProblem judgeFailure(long status, const std::string& body, const std::string& key);

// The headers that carry the key for the provider.
std::vector<std::pair<std::string, std::string>> keyHeaders(OwnKeyProvider provider,
                                                            const std::string& key);

// `text` with every occurrence of the key replaced, so a provider that echoes a key back does
// not carry it into a reply or a message.
std::string scrubKey(std::string text, const std::string& key);

// The first `count` characters of UTF-8 text (never splits a character).
std::string firstCharacters(const std::string& text, std::size_t count);

// A key that can travel in a header: not empty, no control characters. Any other key is
// refused as KeyRejected before anything is sent, since a line break in it would add headers
// to the request. The person's own server may take no key at all: then none is sent.
bool isSendableKey(std::string_view key);
bool isSendableKey(OwnKeyProvider provider, std::string_view key);

}  // namespace tessaline
