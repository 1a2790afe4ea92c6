/*
 * Carries one request to a provider and turns the outcome into parsed JSON or a thrown
 * OwnKeyFailure. callProvider finds the target, refuses a key that cannot travel in a header,
 * builds the HTTP request, sends it and sorts the reply by status. Replies outside 2xx go to
 * judgeFailure, which scrubs the key from the provider's words before it reads or quotes them.
 * Nothing is kept between calls.
 */
#include "own_keys/provider_call.hpp"

#include <algorithm>
#include <cctype>

#include "base/json_depth.hpp"

namespace tessaline {

namespace {

std::string lower(std::string text) {
  // The character is taken as unsigned because std::tolower is undefined for negative values,
  // which bytes of non-ASCII text can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The provider's words: the string at /error/message; when that member does not exist, the
// string at /error; otherwise empty.
std::string providerWords(const Json& body) {
  if (!body.is_object()) return "";
  auto error = body.find("error");
  if (error == body.end()) return "";
  if (error->is_object()) {
    auto message = error->find("message");
    // A message that exists but is not a string gives empty words, and judgeFailure then falls
    // back on the status.
    if (message != error->end()) return message->is_string() ? message->get<std::string>() : "";
    return "";
  }
  return error->is_string() ? error->get<std::string>() : "";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> keyHeaders(OwnKeyProvider provider,
                                                            const std::string& key) {
  switch (provider) {
    case OwnKeyProvider::Anthropic:
      return {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}};
    case OwnKeyProvider::Gemini:
      return {{"x-goog-api-key", key}};
    case OwnKeyProvider::Server:
      // Without a key the server gets no authorization header at all, not a "Bearer " with nothing
      // after it. With a key it shares the bearer form below.
      if (key.empty()) return {};
      break;
    case OwnKeyProvider::OpenAI:
    case OwnKeyProvider::OpenRouter:
      break;
  }
  return {{"authorization", "Bearer " + key}};
}

std::string scrubKey(std::string text, const std::string& key) {
  // An empty key would be found at every position, and the loop below would never end.
  if (key.empty()) return text;
  static const std::string replacement = "[your key]";
  std::size_t at = 0;
  while ((at = text.find(key, at)) != std::string::npos) {
    text.replace(at, key.size(), replacement);
    // The search resumes after the replacement. A key such as "key" occurs inside "[your key]" and
    // would otherwise be replaced again without end.
    at += replacement.size();
  }
  return text;
}

std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted. For "aéb"
    // and a count of 2, the cut falls at index 3, where "b" begins, and both bytes of "é" stay.
    if ((byte & 0xC0) != 0x80) {
      if (characters == count) return text.substr(0, i);
      ++characters;
    }
  }
  return text;
}

bool isSendableKey(std::string_view key) {
  // Read as unsigned, bytes from 0x80 up pass; as negative chars they would fall below 0x20 and be
  // refused.
  return !key.empty() && std::none_of(key.begin(), key.end(),
                                      [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool isSendableKey(OwnKeyProvider provider, std::string_view key) {
  return (provider == OwnKeyProvider::Server && key.empty()) || isSendableKey(key);
}

std::optional<ProviderTarget> providerTarget(OwnKeyProvider provider) {
  std::optional<std::string> base = providerBaseUrl(provider);
  if (!base) return std::nullopt;
  return ProviderTarget{std::move(*base), {}};
}

HttpRequest providerHttpRequest(OwnKeyProvider provider, const ProviderTarget& target,
                                const ProviderRequest& request, const std::string& key) {
  HttpRequest http;
  http.method = request.method;
  http.url = target.base + request.path;
  http.pinned = target.pinned;
  http.headers = keyHeaders(provider, key);
  http.headers.insert(http.headers.end(), request.headers.begin(), request.headers.end());
  http.body = request.body;
  return http;
}

OwnKeyProblem judgeFailure(long status, const std::string& body, const std::string& key) {
  const Json parsed = base::parseJson<Json>(body).value;
  // Scrubbing comes before the cut to 160 characters, since a key cut in half would no longer
  // match and part of it would stay in the detail. A body that is not JSON gives empty words.
  const std::string words = scrubKey(parsed.is_discarded() ? "" : providerWords(parsed), key);
  const std::string lowered = lower(words);
  if (status == 400) {
    // The key is looked for first, so a 400 whose words name both an API key and a model is
    // KeyRejected. A 400 that names neither falls through to Refused.
    if (lowered.find("api key") != std::string::npos) return {OwnKeyProblemKind::KeyRejected, ""};
    if (lowered.find("model") != std::string::npos) {
      return {OwnKeyProblemKind::ModelNotOffered, ""};
    }
  } else if (status == 401 || status == 403) {
    return {OwnKeyProblemKind::KeyRejected, ""};
  } else if (status == 402 || status == 429) {
    return {OwnKeyProblemKind::OutOfCredit, ""};
  } else if (status == 404) {
    return {OwnKeyProblemKind::ModelNotOffered, ""};
  } else if (status >= 500 && status <= 599) {
    return {OwnKeyProblemKind::Busy, ""};
  }
  // With no words to quote, a 418 gives the detail "status 418".
  const std::string detail =
      words.empty() ? "status " + std::to_string(status) : firstCharacters(words, 160);
  return {OwnKeyProblemKind::Refused, detail};
}

Json callProvider(const HttpClient& client, OwnKeyProvider provider, const ProviderRequest& request,
                  const std::string& key) {
  const std::optional<ProviderTarget> target = providerTarget(provider);
  // A refused override ends here as Unreachable, before any request is built.
  if (!target) throw OwnKeyFailure({OwnKeyProblemKind::Unreachable, ""});
  return callProvider(client, provider, *target, request, key);
}

Json callProvider(const HttpClient& client, OwnKeyProvider provider, const ProviderTarget& target,
                  const ProviderRequest& request, const std::string& key) {
  if (!isSendableKey(provider, key)) throw OwnKeyFailure({OwnKeyProblemKind::KeyRejected, ""});
  const HttpRequest http = providerHttpRequest(provider, target, request, key);
  HttpResponse response;
  try {
    response = client.send(http);
  } catch (const HttpTransportError&) {
    throw OwnKeyFailure({OwnKeyProblemKind::Unreachable, ""});
  }
  if (response.status >= 200 && response.status <= 299) {
    Json parsed = base::parseJson<Json>(response.body).value;
    if (parsed.is_discarded()) throw OwnKeyFailure({OwnKeyProblemKind::Unreadable, ""});
    return parsed;
  }
  throw OwnKeyFailure(judgeFailure(response.status, response.body, key));
}

}  // namespace tessaline
