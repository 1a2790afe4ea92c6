/*
 * Turns a provider's model-list reply into the chat model ids offered to the person, and makes the
 * requests that fetch it. checkOwnKey and checkModelServer pick the path and call the provider,
 * then hand the JSON to chatModelsOf. That reads it through providerIds, where each provider has
 * its own rules, and then applies one shared word filter, a sort and a de-duplication. Odd or
 * missing members shorten the list instead of failing, so exceptions come from the calls, not from
 * the reading. Both check functions finally drop ids that contain the key.
 */
#include "own_keys/key_check.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "own_keys/provider_call.hpp"

namespace tessaline {

namespace {

// Models that do not answer in text (embeddings, speech, pictures, search, moderation).
constexpr std::array<std::string_view, 12> kNotChatWords = {
    "embed",  "audio",      "realtime", "tts",    "transcribe", "image",
    "search", "moderation", "whisper",  "dall-e", "imagen",     "veo"};

// Answers a pointer into `reply`, valid only while that reply lives. Null covers a non-object
// reply, an absent member and a member of another type alike.
const Json* arrayMember(const Json& reply, const char* name) {
  if (!reply.is_object()) return nullptr;
  auto it = reply.find(name);
  return it != reply.end() && it->is_array() ? &*it : nullptr;
}

std::optional<std::string> stringMember(const Json& element, const char* name) {
  if (!element.is_object()) return std::nullopt;
  auto it = element.find(name);
  if (it == element.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool containsString(const Json& array, std::string_view text) {
  return std::any_of(array.begin(), array.end(), [&](const Json& item) {
    // The type test has to come first: get_ref throws on an item that is not a string.
    return item.is_string() && item.get_ref<const std::string&>() == text;
  });
}

// An element whose /architecture/output_modalities is an array without "text" gives no text.
bool outputsText(const Json& element) {
  const Json::json_pointer pointer("/architecture/output_modalities");
  // An element that says nothing about its modalities is kept; only an explicit list can rule it
  // out.
  if (!element.is_object() || !element.contains(pointer)) return true;
  const Json& modalities = element.at(pointer);
  return !modalities.is_array() || containsString(modalities, "text");
}

bool isOpenAiChatId(std::string_view id) {
  // The digit test separates names such as "o3-mini", which pass, from other words that merely
  // begin with "o".
  const bool oSeries = id.size() >= 2 && id[0] == 'o' && id[1] >= '0' && id[1] <= '9';
  const bool prefixed = id.starts_with("gpt-") || id.starts_with("chatgpt-") || oSeries;
  return prefixed && id.find("instruct") == std::string_view::npos;
}

std::vector<std::string> providerIds(OwnKeyProvider provider, const Json& reply) {
  std::vector<std::string> ids;
  const Json* list = arrayMember(reply, provider == OwnKeyProvider::Gemini ? "models" : "data");
  // The fallback depends on "data" being absent or not an array. An empty "data" array is a valid
  // answer and gives no ids.
  if (provider == OwnKeyProvider::Server && list == nullptr) {
    // Ollama's own list: {models: [{name, model, …}]}.
    if (const Json* tags = arrayMember(reply, "models")) {
      for (const Json& element : *tags) {
        if (auto name = stringMember(element, "name")) ids.push_back(*name);
      }
    }
    return ids;
  }
  if (list == nullptr) return ids;
  for (const Json& element : *list) {
    switch (provider) {
      case OwnKeyProvider::OpenAI:
        if (auto id = stringMember(element, "id"); id && isOpenAiChatId(*id)) ids.push_back(*id);
        break;
      case OwnKeyProvider::Anthropic:
      case OwnKeyProvider::OpenRouter:
      case OwnKeyProvider::Server:
        if (!outputsText(element)) break;
        if (auto id = stringMember(element, "id")) ids.push_back(*id);
        break;
      case OwnKeyProvider::Gemini: {
        // For a non-object element this is element.end(), so the next test leaves the case before
        // `methods` is dereferenced.
        auto methods =
            element.is_object() ? element.find("supportedGenerationMethods") : element.end();
        if (methods == element.end() || !methods->is_array() ||
            !containsString(*methods, "generateContent"))
          break;
        if (auto name = stringMember(element, "name")) {
          // A view into `name`, which outlives it here. Seven characters go for each prefix, so
          // "models/abc" is stored as "abc"; completionRequest puts "models/" back into its path.
          std::string_view rest = *name;
          while (rest.starts_with("models/")) rest.remove_prefix(7);
          ids.emplace_back(rest);
        }
        break;
      }
    }
  }
  return ids;
}

}  // namespace

std::vector<std::string> chatModelsOf(OwnKeyProvider provider, const Json& reply) {
  std::vector<std::string> ids = providerIds(provider, reply);
  std::erase_if(ids, [](const std::string& id) {
    // A case-sensitive substring match anywhere in the id: "gpt-4o-audio-preview" goes because it
    // contains "audio".
    return std::any_of(kNotChatWords.begin(), kNotChatWords.end(),
                       [&](std::string_view word) { return id.find(word) != std::string::npos; });
  });
  // std::unique removes only neighbouring duplicates, so the sort must come first.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::vector<std::string> checkOwnKey(const HttpClient& client, OwnKeyProvider provider,
                                     const std::string& key) {
  ProviderRequest request;
  switch (provider) {
    case OwnKeyProvider::OpenAI:
      request.path = "/v1/models";
      break;
    case OwnKeyProvider::Anthropic:
      request.path = "/v1/models?limit=1000";
      break;
    case OwnKeyProvider::Gemini:
      request.path = "/v1beta/models?pageSize=1000";
      break;
    case OwnKeyProvider::Server:
      throw OwnKeyFailure({OwnKeyProblemKind::Unreachable, ""});  // see checkModelServer
    case OwnKeyProvider::OpenRouter: {
      // The key endpoint proves the key; the model list itself is open to anyone.
      ProviderRequest proof;
      proof.path = "/api/v1/key";
      // The reply is ignored; the call matters because a failure throws here, before the list is
      // asked for.
      callProvider(client, provider, proof, key);
      request.path = "/api/v1/models";
      break;
    }
  }
  std::vector<std::string> models =
      chatModelsOf(provider, callProvider(client, provider, request, key));
  // A provider that lists the key itself as a model must not carry it back.
  std::erase_if(models, [&](const std::string& id) { return id.find(key) != std::string::npos; });
  return models;
}

std::vector<std::string> checkModelServer(const HttpClient& client, const ProviderTarget& target,
                                          const std::string& key) {
  ProviderRequest openAiList;
  openAiList.path = "/v1/models";
  Json reply;
  try {
    reply = callProvider(client, OwnKeyProvider::Server, target, openAiList, key);
  } catch (const OwnKeyFailure& failure) {
    // Older Ollama servers know only their own list; anything else is the server's answer.
    const OwnKeyProblemKind kind = failure.problem.kind;
    // Any other kind, such as a rejected key or an unreachable server, is rethrown unchanged. The
    // second request runs outside the try block, so its own failure goes straight to the caller.
    if (kind != OwnKeyProblemKind::ModelNotOffered && kind != OwnKeyProblemKind::Unreadable) throw;
    ProviderRequest tags;
    tags.path = "/api/tags";
    reply = callProvider(client, OwnKeyProvider::Server, target, tags, key);
  }
  std::vector<std::string> models = chatModelsOf(OwnKeyProvider::Server, reply);
  // An empty string is found in every id, so without this test a server used without a key would
  // lose its whole list.
  if (!key.empty()) {
    std::erase_if(models, [&](const std::string& id) { return id.find(key) != std::string::npos; });
  }
  return models;
}

}  // namespace tessaline
