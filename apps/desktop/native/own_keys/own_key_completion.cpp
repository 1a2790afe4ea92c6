/*
 * Builds completion requests in each provider's own shape, sends them and reads the answers into
 * one OwnKeyAnswer. completeWithOwnKey makes a single call: completionRequest, callProvider,
 * readCompletion, then the key is scrubbed from the text and model name. completeWithServer uses
 * the same request builder but streams the reply through a ChatStreamReader, passing pieces to the
 * caller's hooks as they come and judging the outcome only once the stream has ended. A blank
 * answer counts as unreadable on both paths.
 */
#include "own_keys/own_key_completion.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "own_keys/chat_stream.hpp"

namespace tessaline {

namespace {

// The makers' web site, sent to OpenRouter as the referring site of the app.
constexpr const char* kMakersSite = "https://tessaline.ai";

// Every byte outside the unreserved set percent-encoded, so a model name stays one path
// segment and cannot change where the request goes.
std::string pathSegment(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a negative char would be undefined for std::isalnum and would give
  // a negative index into `hex`. A slash, 0x2F, becomes "%2F".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  return out;
}

// Leaves out system turns, because the system text travels separately in each provider's request.
// The pointers refer to elements of `turns`, which must outlive the result.
std::vector<const ConversationTurn*> sentTurns(const std::vector<ConversationTurn>& turns) {
  std::vector<const ConversationTurn*> out;
  for (const ConversationTurn& turn : turns) {
    if (turn.role != "system") out.push_back(&turn);
  }
  return out;
}

Json chatMessages(const std::string& system, const std::vector<ConversationTurn>& turns) {
  Json messages = Json::array({Json{{"role", "system"}, {"content", system}}});
  for (const ConversationTurn* turn : sentTurns(turns)) {
    messages.push_back(Json{{"role", turn->role}, {"content", turn->content}});
  }
  return messages;
}

// The pointer leads into `reply` and is valid only as long as that is. A null result means the
// path is absent; a JSON null at the path still gives a pointer.
const Json* at(const Json& reply, const char* pointer) {
  const Json::json_pointer path(pointer);
  if (!reply.contains(path)) return nullptr;
  return &reply.at(path);
}

std::uint64_t tokenCount(const Json& reply, const char* pointer) {
  const Json* value = at(reply, pointer);
  if (value == nullptr) return 0;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  // Signed values are accepted from zero up, so a negative count cannot wrap into a huge unsigned
  // one. Missing, fractional and non-numeric counts become 0 and do not spoil the answer.
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  return 0;
}

// The `text` strings of an array's elements that pass `keep`, joined with nothing between.
template <typename Keep>
std::string joinedTexts(const Json& parts, Keep keep) {
  std::string text;
  for (const Json& part : parts) {
    // The object test comes first, so `keep` can call find and compare with end without checking
    // the type itself.
    if (!part.is_object() || !keep(part)) continue;
    auto it = part.find("text");
    if (it != part.end() && it->is_string()) text += it->get<std::string>();
  }
  return text;
}

bool isBlank(const std::string& text) {
  // True for an empty string as well, so this one test covers both no text and nothing but white
  // space. The unsigned parameter keeps std::isspace defined for bytes of UTF-8 text.
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

// Being noreturn, it lets callers dereference a pointer straight after the null test that calls
// it.
[[noreturn]] void unreadable() {
  throw OwnKeyFailure({OwnKeyProblemKind::Unreadable, ""});
}

}  // namespace

Json toJson(const OwnKeyAnswer& answer) {
  return Json{{"text", answer.text},
              {"model", answer.model},
              {"inputTokens", answer.inputTokens},
              {"outputTokens", answer.outputTokens},
              {"latencyMs", answer.latencyMs},
              {"sentInClear", answer.sentInClear}};
}

std::uint64_t boundedOutputTokens(std::uint64_t requested) {
  // A request for 0 tokens becomes 1, and anything above the limit becomes the limit.
  return std::clamp<std::uint64_t>(requested, 1, kMaxOutputTokensLimit);
}

// Shapes path, headers and body only. The key is not part of the result: callers hand it
// separately to callProvider or providerHttpRequest.
ProviderRequest completionRequest(OwnKeyProvider provider, const std::string& model,
                                  const std::string& system,
                                  const std::vector<ConversationTurn>& turns,
                                  std::uint64_t maxOutputTokens) {
  const std::uint64_t limit = boundedOutputTokens(maxOutputTokens);
  ProviderRequest request;
  request.method = "POST";
  request.headers = {{"content-type", "application/json"}};
  Json body;
  switch (provider) {
    case OwnKeyProvider::OpenAI:
      request.path = "/v1/chat/completions";
      // The limit is named max_completion_tokens here, while the other chat-completions bodies
      // below use max_tokens; the two must not be merged.
      body = Json{{"model", model},
                  {"messages", chatMessages(system, turns)},
                  {"max_completion_tokens", limit}};
      break;
    case OwnKeyProvider::OpenRouter:
      request.path = "/api/v1/chat/completions";
      request.headers.emplace_back("http-referer", kMakersSite);
      request.headers.emplace_back("x-title", "Tessaline AI");
      body =
          Json{{"model", model}, {"messages", chatMessages(system, turns)}, {"max_tokens", limit}};
      break;
    case OwnKeyProvider::Server:
      // OpenAI-compatible servers all take `max_tokens`; the answer streams as it is written.
      request.path = "/v1/chat/completions";
      // Only this body asks for a stream, so its reply belongs to ChatStreamReader in
      // completeWithServer, not to readCompletion, which needs one finished JSON object.
      body = Json{{"model", model},
                  {"messages", chatMessages(system, turns)},
                  {"max_tokens", limit},
                  {"stream", true}};
      break;
    case OwnKeyProvider::Anthropic: {
      // The messages hold no system entry here, unlike those of chatMessages: the system text goes
      // into a top-level field.
      Json messages = Json::array();
      for (const ConversationTurn* turn : sentTurns(turns)) {
        messages.push_back(Json{{"role", turn->role}, {"content", turn->content}});
      }
      request.path = "/v1/messages";
      body =
          Json{{"model", model}, {"max_tokens", limit}, {"system", system}, {"messages", messages}};
      break;
    }
    case OwnKeyProvider::Gemini: {
      Json contents = Json::array();
      for (const ConversationTurn* turn : sentTurns(turns)) {
        // Gemini calls the answering side "model", so "assistant" is renamed and every other
        // remaining role is sent as "user".
        contents.push_back(Json{{"role", turn->role == "assistant" ? "model" : "user"},
                                {"parts", Json::array({Json{{"text", turn->content}}})}});
      }
      // The model is named in the path and not in the body, hence the encoding: a model "a/b" is
      // sent as "a%2Fb".
      request.path = "/v1beta/models/" + pathSegment(model) + ":generateContent";
      body = Json{{"systemInstruction", Json{{"parts", Json::array({Json{{"text", system}}})}}},
                  {"contents", contents},
                  {"generationConfig", Json{{"maxOutputTokens", limit}}}};
      break;
    }
  }
  request.body = body.dump();
  return request;
}

// Fails as unreadable when the provider's text is missing, of the wrong type or blank, but
// tolerates missing token counts and model names. `savedModel` stands in when the reply names no
// usable model.
OwnKeyAnswer readCompletion(OwnKeyProvider provider, const Json& reply,
                            const std::string& savedModel) {
  if (!reply.is_object()) unreadable();
  OwnKeyAnswer answer;
  switch (provider) {
    case OwnKeyProvider::OpenAI:
    case OwnKeyProvider::OpenRouter:
    case OwnKeyProvider::Server: {
      const Json* text = at(reply, "/choices/0/message/content");
      // A null content, which a reply may carry in place of text, ends here as well.
      if (text == nullptr || !text->is_string()) unreadable();
      answer.text = text->get<std::string>();
      answer.inputTokens = tokenCount(reply, "/usage/prompt_tokens");
      answer.outputTokens = tokenCount(reply, "/usage/completion_tokens");
      break;
    }
    case OwnKeyProvider::Anthropic: {
      const Json* content = at(reply, "/content");
      if (content == nullptr || !content->is_array()) unreadable();
      answer.text = joinedTexts(*content, [](const Json& block) {
        auto type = block.find("type");
        // Blocks of other types are skipped, not refused. If none is text, the blank test after
        // the switch catches it.
        return type != block.end() && *type == "text";
      });
      answer.inputTokens = tokenCount(reply, "/usage/input_tokens");
      answer.outputTokens = tokenCount(reply, "/usage/output_tokens");
      break;
    }
    case OwnKeyProvider::Gemini: {
      const Json* parts = at(reply, "/candidates/0/content/parts");
      if (parts == nullptr || !parts->is_array()) unreadable();
      answer.text = joinedTexts(*parts, [](const Json& part) {
        auto thought = part.find("thought");
        // Parts marked as thoughts stay out of the answer. Only a literal true marks one; an
        // absent or different value keeps the part.
        return thought == part.end() || *thought != true;
      });
      answer.inputTokens = tokenCount(reply, "/usageMetadata/promptTokenCount");
      answer.outputTokens = tokenCount(reply, "/usageMetadata/candidatesTokenCount");
      break;
    }
  }
  if (isBlank(answer.text)) unreadable();
  auto model = reply.find("model");
  if (model != reply.end()) {
    // A "model" member that is present but not a string goes directly to the saved name;
    // "modelVersion" is consulted only when "model" is absent.
    answer.model = model->is_string() ? model->get<std::string>() : savedModel;
  } else if (auto version = reply.find("modelVersion");
             version != reply.end() && version->is_string()) {
    answer.model = version->get<std::string>();
  } else {
    answer.model = savedModel;
  }
  return answer;
}

OwnKeyAnswer completeWithOwnKey(const HttpClient& client, OwnKeyProvider provider,
                                const std::string& key, const std::string& model,
                                const std::string& system,
                                const std::vector<ConversationTurn>& turns,
                                std::uint64_t maxOutputTokens) {
  // Taken before the request is built, so the latency covers the call, the reading and the
  // scrubbing. The steady clock does not jump when the system time is changed.
  const auto started = std::chrono::steady_clock::now();
  const ProviderRequest request =
      completionRequest(provider, model, system, turns, maxOutputTokens);
  const Json reply = callProvider(client, provider, request, key);
  OwnKeyAnswer answer = readCompletion(provider, reply, model);
  // The reply is foreign text that could repeat the key, so both strings taken from it are
  // scrubbed before they leave this function.
  answer.text = scrubKey(std::move(answer.text), key);
  answer.model = scrubKey(std::move(answer.model), key);
  answer.latencyMs =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
  return answer;
}

OwnKeyAnswer completeWithServer(const HttpClient& client, const ProviderTarget& target,
                                const std::string& key, const std::string& model,
                                const std::string& system,
                                const std::vector<ConversationTurn>& turns,
                                std::uint64_t maxOutputTokens, const ServerAnswerHooks& hooks) {
  constexpr OwnKeyProvider server = OwnKeyProvider::Server;
  const auto started = std::chrono::steady_clock::now();
  // Checked before anything is sent: an unsendable key is reported as rejected without contacting
  // the server.
  if (!isSendableKey(server, key)) throw OwnKeyFailure({OwnKeyProblemKind::KeyRejected, ""});
  const HttpRequest http = providerHttpRequest(
      server, target, completionRequest(server, model, system, turns, maxOutputTokens), key);
  ChatStreamReader reader;
  auto pass = [&](const std::string& piece) {
    // The reader answers an empty piece whenever the received bytes complete no text, and the hook
    // is spared those calls.
    if (!piece.empty() && hooks.onPiece) hooks.onPiece(scrubKey(piece, key));
  };
  HttpClient::Streamed streamed;
  try {
    streamed = client.stream(http, [&](std::string_view piece) {
      // Returning false ends the stream. The test comes before the reader is fed, so bytes
      // arriving after the stop are neither read nor shown.
      if (hooks.stopped && hooks.stopped()) return false;
      pass(reader.feed(piece));
      return true;
    });
  } catch (const HttpTransportError&) {
    // Gone before it answered, silent for too long, or cut off part-way through an answer.
    throw OwnKeyFailure({OwnKeyProblemKind::Unreachable, ""});
  }
  // Comes ahead of the status and completeness tests, because an answer cut short by the person
  // would otherwise be reported as a server failure.
  if (streamed.stopped) throw ServerAnswerStopped();
  const HttpResponse& response = streamed.response;
  // The status outranks whatever the reader made of the body: an error page is judged by
  // judgeFailure and not reported as an unreadable answer.
  if (response.status < 200 || response.status > 299) {
    throw OwnKeyFailure(judgeFailure(response.status, response.body, key));
  }
  // Has to run before the reader's state is examined. The last event may lack its line break, and
  // a body that is one JSON reply is parsed only here, so errorWords, unreadable and complete can
  // all change in this call.
  pass(reader.finish());
  // Tested before unreadable(), since the reader sets that flag for an error event too and the
  // server's own words say more.
  if (reader.errorWords()) {
    // Scrubbed before the cut to 160 characters, because a key cut in two by the limit would no
    // longer match as a whole.
    const std::string words = scrubKey(*reader.errorWords(), key);
    throw OwnKeyFailure(
        {OwnKeyProblemKind::Refused, words.empty() ? "status " + std::to_string(response.status)
                                                   : firstCharacters(words, 160)});
  }
  if (reader.unreadable()) unreadable();
  // The connection closed cleanly, but before the server said the answer was whole.
  if (!reader.complete()) throw OwnKeyFailure({OwnKeyProblemKind::Unreachable, ""});
  if (isBlank(reader.text())) unreadable();
  OwnKeyAnswer answer;
  // The reader gathers the text as it was received; the scrubbing done for the hook does not touch
  // it, so the whole text is scrubbed here.
  answer.text = scrubKey(reader.text(), key);
  // The first model name the stream gave wins; the requested one is used if none came.
  answer.model = scrubKey(reader.model().empty() ? model : reader.model(), key);
  // Both counts stay 0 when the server sends no usage object.
  answer.inputTokens = reader.inputTokens();
  answer.outputTokens = reader.outputTokens();
  answer.latencyMs =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
  return answer;
}

}  // namespace tessaline
