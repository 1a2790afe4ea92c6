/*
 * Imitates the HTTP calls of several model providers, so a client can be tested without reaching
 * them. Each provider route is wrapped by providerCall, which records the request, plays a queued
 * reply or checks the key, and only then runs the route's own handler. Handlers answer from fixed
 * model lists and repeat the last message they were sent. The control routes, present only with
 * test controls on, change or read the same shared ProviderFakes that the provider routes use. A
 * test therefore sets keys and replies first, makes its call, then reads back what was received.
 */
#include "providers/provider_routes.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "base/json_depth.hpp"
#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "providers/provider_fakes.hpp"

namespace standin {

namespace {

using json = nlohmann::json;
using KeyedHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const std::string& key)>;

// The names the control routes accept. They must match the names passed to providerCall, since
// both sides use them as keys into the fakes' maps.
const std::set<std::string> kProviders = {"openai", "anthropic", "gemini", "openrouter", "server"};

void providerJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Gives the text after the seven characters of "Bearer ", matched with that exact case. Any other
// header, or none, gives an empty key, which ProviderFakes::accepts refuses.
std::string bearer(const httplib::Request& req) {
  const std::string value = req.get_header_value("Authorization");
  return value.starts_with("Bearer ") ? value.substr(7) : std::string();
}

// OpenAI, OpenRouter and the person's own server share the bearer header; the other two each have
// a header of their own.
std::string keyOf(const std::string& provider, const httplib::Request& req) {
  if (provider == "anthropic") return req.get_header_value("x-api-key");
  if (provider == "gemini") return req.get_header_value("x-goog-api-key");
  return bearer(req);
}

// Each provider's own refusal of a key it does not know.
void refuseKey(const std::string& provider, const std::string& key, httplib::Response& res) {
  // The refused key is repeated inside the message, so a client that shows or logs this error text
  // shows the key with it.
  if (provider == "openai") {
    providerJson(res, 401,
                 {{"error",
                   {{"message", "Incorrect API key provided: " + key + "."},
                    {"type", "invalid_request_error"},
                    {"code", "invalid_api_key"}}}});
  } else if (provider == "anthropic") {
    providerJson(res, 401,
                 {{"type", "error"},
                  {"error", {{"type", "authentication_error"}, {"message", "invalid x-api-key"}}}});
  } else if (provider == "gemini") {
    // A bad key gives 400 here, not 401, so a client has to read the body to tell it from a
    // malformed request.
    providerJson(res, 400,
                 {{"error",
                   {{"code", 400},
                    {"message", "API key not valid. Please pass a valid API key."},
                    {"status", "INVALID_ARGUMENT"}}}});
  } else {
    // Reached for both "openrouter" and "server".
    providerJson(res, 401, {{"error", {{"message", "User not found."}, {"code", 401}}}});
  }
}

// Continues after the inserted text, so a replacement that itself contains `from` is not expanded
// again and the loop ends. `from` must not be empty: an empty search text matches at every
// position and the loop would not finish.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// The blank line ends a server-sent event. One "data:" line is enough because dump() without
// indentation writes no raw line breaks and escapes those inside strings.
std::string streamEvent(const json& value) {
  return "data: " + value.dump() + "\n\n";
}

// The finish reason stays null in every piece; the closing event written by streamPieces is the
// one that carries "stop".
json deltaEvent(const std::string& model, const std::string& piece) {
  return {
      {"id", "chatcmpl-server"},
      {"object", "chat.completion.chunk"},
      {"model", model},
      {"choices", {{{"index", 0}, {"delta", {{"content", piece}}}, {"finish_reason", nullptr}}}}};
}

// A streamed chat completion as OpenAI-compatible servers write it: one event per piece, a last
// event with the finish reason and the counts, then [DONE]; or cut off, or held open.
void streamPieces(const std::shared_ptr<ProviderFakes>& fakes, httplib::Response& res,
                  QueuedProviderReply reply, const std::string& model = "standin-server-model") {
  // Set before any piece is written, because the status line goes out ahead of the body and a
  // later failure can only break off the stream.
  res.status = 200;
  // The content provider runs after this function and the route handler have returned, so it must
  // own what it uses: the reply and the fakes through shared pointers, the model name as a copy.
  auto shared = std::make_shared<QueuedProviderReply>(std::move(reply));
  res.set_chunked_content_provider("text/event-stream", [fakes, shared, model](
                                                            std::size_t, httplib::DataSink& sink) {
    // All pieces go out in a single call of the provider. A failed write means the client can no
    // longer be reached, and returning false gives up the rest.
    for (const std::string& piece : shared->pieces) {
      const std::string event = streamEvent(deltaEvent(model, piece));
      if (!sink.write(event.data(), event.size())) return false;
    }
    if (shared->end == "cut") return false;  // drops the connection mid-answer
    // Blocks this request's thread after the pieces are sent, testing the connection at least
    // about every 50 ms. A release falls through to the normal ending below; a client that has
    // gone away ends the stream without one.
    if (shared->end == "hold" && !fakes->waitForRelease([&] { return sink.is_writable(); })) {
      return false;
    }
    // The completion count is the number of pieces, so a reply queued with three pieces reports 3;
    // the prompt count is fixed.
    const std::string last =
        streamEvent(
            {{"model", model},
             {"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "stop"}}}},
             {"usage", {{"prompt_tokens", 64}, {"completion_tokens", shared->pieces.size()}}}}) +
        "data: [DONE]\n\n";
    sink.write(last.data(), last.size());
    // Marks the body as complete. Without it httplib would call the provider again and the pieces
    // would be sent a second time.
    sink.done();
    return true;
  });
}

// Records the request, plays a queued reply if a test set one, checks the key, and only then
// hands over to the provider's own handling.
httplib::Server::Handler providerCall(const std::shared_ptr<ProviderFakes>& fakes,
                                      std::string provider, KeyedHandler handle) {
  // The handler is stored in the server and outlives this call, so it keeps its own provider name
  // and route handler, and a share of the fakes.
  return [fakes, provider = std::move(provider), handle = std::move(handle)](
             const httplib::Request& req, httplib::Response& res) {
    const std::string key = keyOf(provider, req);
    json headers = json::object();
    // Header names are case-insensitive in HTTP, so they are recorded in lower case and a test can
    // look them up one way. When a header is repeated, the value visited last is kept. The
    // unsigned char matters because tolower is undefined for negative values.
    for (const auto& [name, value] : req.headers) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      headers[lower] = value;
    }
    // httplib splits the query from the path, so it is put together again from the parsed
    // parameters. They come in the order of their names, not as sent: "?b=2&a=1" is recorded as
    // "?a=1&b=2". Values are the decoded ones, so the record is not byte for byte what travelled.
    std::string target = req.path;
    if (!req.params.empty()) {
      std::string query;
      for (const auto& [name, value] : req.params) {
        query += (query.empty() ? "?" : "&") + name + "=" + value;
      }
      target += query;
    }
    // Comes before any check, so a test can also inspect a request that is then refused.
    fakes->record(
        provider,
        {{"method", req.method}, {"path", target}, {"headers", headers}, {"body", req.body}});
    // Taking removes the reply from the queue, so each one serves a single request, even if that
    // request is then refused for its key.
    std::optional<QueuedProviderReply> queued = fakes->takeQueued(provider);
    // Only a reply with at least one piece is streamed, and its status, body and delay are then
    // not used. An empty list of pieces falls through to the plain handling below.
    if (queued && !queued->pieces.empty()) {
      // A streamed answer is the server's own handling, after its key check.
      if (fakes->takesKeys(provider) && !fakes->accepts(provider, key)) {
        refuseKey(provider, key, res);
        return;
      }
      streamPieces(fakes, res, std::move(*queued));
      return;
    }
    // A plain reply waits first, holding this request's thread. With a status it is sent as it
    // stands, without a key check; with status 0 only the delay counts. For example, status 0 and
    // a delay of 2000 give the usual key check and answer two seconds late.
    if (queued) {
      std::this_thread::sleep_for(std::chrono::milliseconds(queued->delayMs));
      if (queued->status != 0) {
        // Lets a queued body quote the key of the request it answers, which the test need not know
        // when it queues the reply. The key is put into the finished text as it is, without JSON
        // escaping.
        std::string body = queued->body;
        replaceAll(body, "{key}", key);
        res.status = queued->status;
        res.set_content(body, "application/json");
        return;
      }
    }
    // A server the person runs takes any key, or none, until a test registers one.
    const bool open = provider == "server" && !fakes->takesKeys(provider);
    // The key is checked before the route's handler runs, so an unknown model or a bad body is
    // reported only to a caller whose key passed.
    if (!open && !fakes->accepts(provider, key)) {
      refuseKey(provider, key, res);
      return;
    }
    handle(req, res, key);
  };
}

// A null result means the 400 reply is already written and the caller must return at once. Null
// cannot be mistaken for a real body, because anything but an object is refused here.
json parseBody(const httplib::Request& req, httplib::Response& res) {
  auto parsed = tessaline::base::parseJson<json>(req.body);
  // Nesting that is too deep gets a message of its own, so it is not reported as broken JSON.
  if (parsed.problem == tessaline::base::JsonProblem::tooDeep) {
    providerJson(
        res, 400,
        {{"error",
          {{"message", "The request body is " + tessaline::base::tooDeepReason() + "."}}}});
    return nullptr;
  }
  json body = std::move(parsed.value);
  // Valid JSON that is not an object, such as a list or a number, is refused with the same words
  // as text that does not parse.
  if (body.is_discarded() || !body.is_object()) {
    providerJson(res, 400, {{"error", {{"message", "The request body is not valid JSON."}}}});
    return nullptr;
  }
  return body;
}

// The stand-in's answer names the last thing it was told, so a test sees what travelled.
std::string answerTo(const std::string& provider, const std::string& lastContent) {
  return "Answer from the " + provider + " stand-in to: " + lastContent;
}

// Reads the text of the last message in one of two shapes. With a null `textMember` it takes
// "content", and only when that is a string: content given as a list of blocks yields empty text.
// Otherwise it takes that member of the first entry in "parts", ignoring later parts. An empty
// list of messages also yields empty text.
std::string lastContent(const json& messages, const char* textMember) {
  if (!messages.is_array() || messages.empty()) return "";
  const json& last = messages.back();
  if (textMember != nullptr) {
    if (last.contains("parts") && last["parts"].is_array() && !last["parts"].empty() &&
        last["parts"][0].contains(textMember) && last["parts"][0][textMember].is_string()) {
      return last["parts"][0][textMember].get<std::string>();
    }
    return "";
  }
  return last.contains("content") && last["content"].is_string()
             ? last["content"].get<std::string>()
             : "";
}

// Mixes chat models with embedding, image and moderation models and lists "gpt-4o" twice, so a
// client's filtering and removal of repeats both have something to work on. The chat route accepts
// any id listed here, whatever its kind.
const json kOpenAiModels = json::array({
    {{"id", "gpt-4o"}, {"object", "model"}},
    {{"id", "o3-mini"}, {"object", "model"}},
    {{"id", "o1"}, {"object", "model"}},
    {{"id", "chatgpt-4o-latest"}, {"object", "model"}},
    {{"id", "omni-moderation-latest"}, {"object", "model"}},
    {{"id", "gpt-3.5-turbo-instruct"}, {"object", "model"}},
    {{"id", "text-embedding-3-small"}, {"object", "model"}},
    {{"id", "gpt-4o-realtime-preview"}, {"object", "model"}},
    {{"id", "dall-e-3"}, {"object", "model"}},
    {{"id", "gpt-4o"}, {"object", "model"}},
});

// Serves both as the reply to the list call and as the set of models the messages route accepts.
const json kAnthropicModels = json::array({
    {{"id", "claude-3-5-sonnet-latest"}, {"type", "model"}},
    {{"id", "claude-3-5-haiku-latest"}, {"type", "model"}},
});

// Names carry the "models/" prefix, which the generate route has to add before it looks a model
// up. The last entry supports embedding only, so a client can tell from the methods that it is no
// chat model.
const json kGeminiModels = json::array({
    {{"name", "models/gemini-1.5-pro"},
     {"supportedGenerationMethods", {"generateContent", "countTokens"}}},
    {{"name", "models/gemini-2.0-flash"}, {"supportedGenerationMethods", {"generateContent"}}},
    {{"name", "models/text-embedding-004"}, {"supportedGenerationMethods", {"embedContent"}}},
});

// Covers text only, text with image, image only, and an entry with no "architecture" at all, which
// a client reading the output kinds has to cope with.
const json kOpenRouterModels = json::array({
    {{"id", "openai/gpt-4o"}, {"architecture", {{"output_modalities", {"text"}}}}},
    {{"id", "mistral/pixtral-large"}, {"architecture", {{"output_modalities", {"text", "image"}}}}},
    {{"id", "black-forest/flux-pro"}, {"architecture", {{"output_modalities", {"image"}}}}},
    {{"id", "anthropic/claude-3.5-sonnet"}},
});

// Compares ids exactly. Every entry must have `member`, because reading a missing member of a
// const JSON object is undefined; the fixed lists above meet this for the member each caller
// names.
bool lists(const json& models, const char* member, const std::string& id) {
  return std::any_of(models.begin(), models.end(),
                     [&](const json& model) { return model[member] == id; });
}

void registerOpenAi(httplib::Server& server, const std::shared_ptr<ProviderFakes>& fakes) {
  server.Get("/providers/openai/v1/models",
             providerCall(fakes, "openai",
                          [](const httplib::Request&, httplib::Response& res, const std::string&) {
                            providerJson(res, 200, {{"object", "list"}, {"data", kOpenAiModels}});
                          }));
  server.Post(
      "/providers/openai/v1/chat/completions",
      providerCall(
          fakes, "openai",
          [](const httplib::Request& req, httplib::Response& res, const std::string&) {
            const json body = parseBody(req, res);
            if (body.is_null()) return;
            const std::string model = body.value("model", "");
            // A request without a model reads as an empty id, which is not in the list, so it gets
            // this 404 too.
            if (!lists(kOpenAiModels, "id", model)) {
              providerJson(res, 404,
                           {{"error",
                             {{"message", "The model `" + model +
                                              "` does not exist or you do not have "
                                              "access to it."},
                              {"code", "model_not_found"}}}});
              return;
            }
            const std::string text = answerTo("openai", lastContent(body["messages"], nullptr));
            // The reply names a longer, dated model id than the one requested, so a client must
            // not expect the two to be equal.
            providerJson(
                res, 200,
                {{"id", "chatcmpl-standin"},
                 {"model", model + "-2024-08-06"},
                 {"choices",
                  {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", text}}}}}},
                 {"usage", {{"prompt_tokens", 42}, {"completion_tokens", 7}}}});
          }));
}

void registerAnthropic(httplib::Server& server, const std::shared_ptr<ProviderFakes>& fakes) {
  // Returns true when it has already written the refusal, so the caller must stop. Any value but
  // the expected one counts as missing. The handlers capture this lambda by copy, because the
  // local is gone by the time they run.
  auto needsVersion = [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("anthropic-version") == "2023-06-01") return false;
    providerJson(res, 400,
                 {{"type", "error"},
                  {"error",
                   {{"type", "invalid_request_error"},
                    {"message", "anthropic-version: header is required"}}}});
    return true;
  };
  server.Get(
      "/providers/anthropic/v1/models",
      providerCall(
          fakes, "anthropic",
          [needsVersion](const httplib::Request& req, httplib::Response& res, const std::string&) {
            if (needsVersion(req, res)) return;
            providerJson(res, 200, {{"data", kAnthropicModels}, {"has_more", false}});
          }));
  server.Post(
      "/providers/anthropic/v1/messages",
      providerCall(
          fakes, "anthropic",
          [needsVersion](const httplib::Request& req, httplib::Response& res, const std::string&) {
            // Runs after the key check in providerCall and before the body is read, so a call with
            // several mistakes reports the key first, then the version, then the body.
            if (needsVersion(req, res)) return;
            const json body = parseBody(req, res);
            if (body.is_null()) return;
            const std::string model = body.value("model", "");
            if (!lists(kAnthropicModels, "id", model)) {
              providerJson(
                  res, 404,
                  {{"type", "error"},
                   {"error", {{"type", "not_found_error"}, {"message", "model: " + model}}}});
              return;
            }
            // Two text blocks around a block of another kind, as a reply with a tool call has.
            providerJson(
                res, 200,
                {{"type", "message"},
                 {"role", "assistant"},
                 {"model", model},
                 {"content",
                  {{{"type", "text"}, {"text", "Answer from the anthropic stand-in"}},
                   {{"type", "tool_use"},
                    {"id", "tool_1"},
                    {"name", "noop"},
                    {"input", json::object()}},
                   {{"type", "text"}, {"text", " to: " + lastContent(body["messages"], nullptr)}}}},
                 {"usage", {{"input_tokens", 30}, {"output_tokens", 9}}}});
          }));
}

void registerGemini(httplib::Server& server, const std::shared_ptr<ProviderFakes>& fakes) {
  server.Get("/providers/gemini/v1beta/models",
             providerCall(fakes, "gemini",
                          [](const httplib::Request&, httplib::Response& res, const std::string&) {
                            providerJson(res, 200, {{"models", kGeminiModels}});
                          }));
  // The model is part of the path here, not of the body: the group takes everything between
  // "models/" and ":generateContent" that holds no slash.
  server.Post(
      R"(/providers/gemini/v1beta/models/([^/]+):generateContent)",
      providerCall(
          fakes, "gemini",
          [](const httplib::Request& req, httplib::Response& res, const std::string&) {
            const json body = parseBody(req, res);
            if (body.is_null()) return;
            const std::string model = req.matches[1];
            // The path gives the bare name, for instance "gemini-1.5-pro", while the list holds
            // "models/gemini-1.5-pro".
            if (!lists(kGeminiModels, "name", "models/" + model)) {
              providerJson(
                  res, 404,
                  {{"error",
                    {{"code", 404},
                     {"message", "models/" + model + " is not found for API version v1beta."},
                     {"status", "NOT_FOUND"}}}});
              return;
            }
            const std::string text = answerTo("gemini", lastContent(body["contents"], "text"));
            // The first part is marked as a thought and the answer comes second, so a client that
            // takes the first part, or joins them all, shows the wrong text. The version is the
            // requested model with "-001" added.
            providerJson(
                res, 200,
                {{"candidates",
                  {{{"content",
                     {{"role", "model"},
                      {"parts",
                       {{{"text", "Thinking it over."}, {"thought", true}}, {{"text", text}}}}}}}}},
                 {"usageMetadata", {{"promptTokenCount", 25}, {"candidatesTokenCount", 8}}},
                 {"modelVersion", model + "-001"}});
          }));
}

void registerOpenRouter(httplib::Server& server, const std::shared_ptr<ProviderFakes>& fakes) {
  // The body is the same for every caller. What tells a client about its key is the status, since
  // providerCall refuses an unknown key before this handler runs.
  server.Get(
      "/providers/openrouter/api/v1/key",
      providerCall(fakes, "openrouter",
                   [](const httplib::Request&, httplib::Response& res, const std::string&) {
                     providerJson(res, 200, {{"data", {{"label", "stand-in"}, {"usage", 0}}}});
                   }));
  server.Get("/providers/openrouter/api/v1/models",
             providerCall(fakes, "openrouter",
                          [](const httplib::Request&, httplib::Response& res, const std::string&) {
                            providerJson(res, 200, {{"data", kOpenRouterModels}});
                          }));
  server.Post(
      "/providers/openrouter/api/v1/chat/completions",
      providerCall(
          fakes, "openrouter",
          [](const httplib::Request& req, httplib::Response& res, const std::string&) {
            const json body = parseBody(req, res);
            if (body.is_null()) return;
            const std::string model = body.value("model", "");
            // An unknown model gives 400 here, where the other providers' routes give 404.
            if (!lists(kOpenRouterModels, "id", model)) {
              providerJson(
                  res, 400,
                  {{"error", {{"message", model + " is not a valid model ID"}, {"code", 400}}}});
              return;
            }
            const std::string text = answerTo("openrouter", lastContent(body["messages"], nullptr));
            // No usage numbers: OpenRouter leaves them out unless asked.
            providerJson(
                res, 200,
                {{"model", model},
                 {"choices", {{{"message", {{"role", "assistant"}, {"content", text}}}}}}});
          }));
}

// These ids are the ones the chat route accepts. Only the first entry names an owner, so a client
// cannot count on that member.
const json kServerModels = json::array({
    {{"id", "qwen2.5-0.5b-instruct"}, {"object", "model"}, {"owned_by", "llamacpp"}},
    {{"id", "nomic-embed-text"}, {"object", "model"}},
});

// The person's own server: llama.cpp's, Ollama's or vLLM's OpenAI-compatible calls, and
// Ollama's own model list.
void registerServer(httplib::Server& server, const std::shared_ptr<ProviderFakes>& fakes) {
  server.Get("/providers/server/v1/models",
             providerCall(fakes, "server",
                          [](const httplib::Request&, httplib::Response& res, const std::string&) {
                            providerJson(res, 200, {{"object", "list"}, {"data", kServerModels}});
                          }));
  // The names in this list are separate from kServerModels: asking the chat route for
  // "llama3.2:1b" gives 404. The second entry has no "model" member, which leaves a client only
  // its "name".
  server.Get("/providers/server/api/tags",
             providerCall(fakes, "server",
                          [](const httplib::Request&, httplib::Response& res, const std::string&) {
                            providerJson(res, 200,
                                         {{"models",
                                           {{{"name", "llama3.2:1b"}, {"model", "llama3.2:1b"}},
                                            {{"name", "nomic-embed-text:latest"}}}}});
                          }));
  server.Post(
      "/providers/server/v1/chat/completions",
      providerCall(
          fakes, "server",
          [fakes](const httplib::Request& req, httplib::Response& res, const std::string&) {
            const json body = parseBody(req, res);
            if (body.is_null()) return;
            const std::string model = body.value("model", "");
            if (!lists(kServerModels, "id", model)) {
              providerJson(
                  res, 404,
                  {{"error", {{"message", "model '" + model + "' not found"}, {"code", 404}}}});
              return;
            }
            const std::string text = answerTo("server", lastContent(body["messages"], nullptr));
            // Streaming has to be asked for; without the member the answer comes as one JSON
            // reply. This is the only chat route here that looks at it.
            if (body.value("stream", false) != true) {
              providerJson(
                  res, 200,
                  {{"model", model},
                   {"choices", {{{"message", {{"role", "assistant"}, {"content", text}}}}}}});
              return;
            }
            // Word by word, as a model writes it.
            QueuedProviderReply reply;
            // Each piece after the first keeps the space before it, so "Answer from the" becomes
            // "Answer", " from" and " the", and joining the pieces gives back the text. The search
            // starts at `at` + 1 because a later piece begins with a space: searching from `at`
            // would find that same space and never advance.
            for (std::size_t at = 0; at < text.size();) {
              const std::size_t space = text.find(' ', at + 1);
              const std::size_t end = space == std::string::npos ? text.size() : space;
              reply.pieces.push_back(text.substr(at, end - at));
              at = end;
            }
            // The end keeps its default, "done", so the stream closes with the finish reason and
            // [DONE].
            streamPieces(fakes, res, std::move(reply), model);
          }));
}

// Refuses unknown names with a 400, so a misspelt provider is reported instead of filling an entry
// that no route reads.
std::string providerParam(const json& body) {
  const std::string provider = requiredString(body, "provider");
  if (kProviders.count(provider) == 0) throw invalidRequest("There is no such provider.");
  return provider;
}

void registerControls(httplib::Server& server, const std::shared_ptr<ProviderFakes>& fakes) {
  server.Post("/test/providers/key",
              guarded([fakes](const httplib::Request& req, httplib::Response& res) {
                const json body = parseObjectBody(req);
                // Both members are read before accept() runs, so a request missing either one
                // registers nothing. For "server", the first key registered also ends its taking
                // any key.
                fakes->accept(providerParam(body), requiredString(body, "key"));
                res.status = 204;
              }));
  server.Post("/test/providers/next",
              guarded([fakes](const httplib::Request& req, httplib::Response& res) {
                const json body = parseObjectBody(req);
                QueuedProviderReply reply;
                // Without a status the reply is 0, which providerCall takes as a delay before the
                // normal answer.
                reply.status = static_cast<int>(optionalCount(body, "status").value_or(0));
                if (reply.status != 0 && (reply.status < 200 || reply.status > 599)) {
                  throw invalidRequest("The status must be from 200 to 599.");
                }
                // "body" may be any JSON value and is written out as JSON text; it wins when both
                // are given. "raw" is sent exactly as it stands, which lets a test answer with
                // text that is not JSON.
                if (body.contains("body")) {
                  reply.body = body["body"].dump();
                } else {
                  reply.body = optionalString(body, "raw").value_or("");
                }
                // Longer delays are cut to 30 seconds, so 45000 becomes 30000 and a request's
                // thread is not held for longer than that.
                reply.delayMs = static_cast<int>(
                    std::min<long long>(optionalCount(body, "delayMs").value_or(0), 30'000));
                if (body.contains("pieces")) {
                  if (!body["pieces"].is_array())
                    throw invalidRequest("The pieces must be a list.");
                  for (const json& piece : body["pieces"]) {
                    if (!piece.is_string()) throw invalidRequest("Each piece must be a text.");
                    reply.pieces.push_back(piece.get<std::string>());
                  }
                  // Read only when pieces are given; without them the member is ignored and not
                  // checked.
                  reply.end = optionalString(body, "end").value_or("done");
                  if (reply.end != "done" && reply.end != "cut" && reply.end != "hold") {
                    throw invalidRequest("The end must be done, cut or hold.");
                  }
                }
                // Queued last, after every member has been checked, so a refused request leaves
                // nothing in the queue. Replies for one provider are played in the order they were
                // queued.
                fakes->queue(providerParam(body), std::move(reply));
                res.status = 204;
              }));
  server.Get("/test/providers/last",
             guarded([fakes](const httplib::Request& req, httplib::Response& res) {
               const std::string provider = req.get_param_value("provider");
               if (kProviders.count(provider) == 0)
                 throw invalidRequest("There is no such provider.");
               // Gives JSON null when the provider has had no request since the start or the last
               // reset.
               replyJson(res, 200, fakes->last(provider));
             }));
  server.Post("/test/providers/release",
              guarded([fakes](const httplib::Request&, httplib::Response& res) {
                // Frees only the streams being held at this moment. One that starts to hold
                // afterwards waits for the next release, so a release sent too early has no effect
                // on it.
                fakes->release();
                res.status = 204;
              }));
  server.Get("/test/providers/holding",
             guarded([fakes](const httplib::Request&, httplib::Response& res) {
               // Lets a test wait until a stream has really reached its hold before it sends the
               // release.
               replyJson(res, 200, json{{"holding", fakes->holding()}});
             }));
  server.Post("/test/providers/reset",
              guarded([fakes](const httplib::Request&, httplib::Response& res) {
                // Also makes "server" take any key again, since it no longer has a registered one.
                fakes->reset();
                res.status = 204;
              }));
}

}  // namespace

// The default key is read once, at registration. A missing variable becomes an empty string,
// because a std::string cannot be made from a null pointer, and empty means there is no default
// key. Each handler holds a share of the fakes, so they live as long as the routes do.
void registerProviderRoutes(httplib::Server& server, ServiceContext& context) {
  const char* defaultKey = std::getenv("TESSALINE_STANDIN_PROVIDER_KEY");
  auto fakes = std::make_shared<ProviderFakes>(defaultKey == nullptr ? "" : defaultKey);
  registerOpenAi(server, fakes);
  registerAnthropic(server, fakes);
  registerGemini(server, fakes);
  registerOpenRouter(server, fakes);
  registerServer(server, fakes);
  // Without the controls nothing here registers keys or queues replies: the named providers accept
  // only the default key, and "server" stays open to any.
  if (context.options.testControls) registerControls(server, fakes);
}

}  // namespace standin
