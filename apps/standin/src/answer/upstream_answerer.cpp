/*
 * Sends a model call as one streamed POST and builds the reply from the server-sent events that
 * come back. Text pieces are relayed to the caller as they arrive, while the stream reader
 * collects the full text, model name, token counts and end mark. After the transfer the outcome
 * becomes either an ApiError or a reply with an estimated cost.
 */
#include "answer/upstream_answerer.hpp"

#include "base/json_depth.hpp"
#include "expertise/expertise_texts.hpp"
#include "http/api_error.hpp"
#include "net/http_fetch.hpp"

namespace standin {

namespace {

constexpr std::size_t kMaxErrorBody = 64 * 1024;
constexpr long kUpstreamTimeoutSeconds = 300;

// Each passage starts with its label, as in "[S1] Title", which is the form the citation check
// looks for in the answer. The body stands between triple quotes to set it apart from the lines
// describing it. Without passages the result is empty.
std::string referenceMaterial(const ModelCall& call) {
  std::string material;
  for (const LabelledPassage& entry : call.passages) {
    if (!material.empty()) material += "\n\n";
    material += "[" + entry.label + "] " + entry.passage.title;
    if (entry.passage.citation) material += "\nCitation: " + *entry.passage.citation;
    if (entry.passage.url) material += "\nURL: " + *entry.passage.url;
    const std::string type = sourceTypeLine(entry.passage.kind);
    if (!type.empty()) material += "\n" + type;
    material += "\n\"\"\"\n" + entry.passage.body + "\n\"\"\"";
  }
  return material;
}

// Reads the upstream's server-sent events line by line.
class UpstreamStream {
 public:
  explicit UpstreamStream(const std::function<void(const std::string&)>& onDelta)
      : onDelta_(onDelta) {}

  // Pieces can break anywhere, even inside a line. Only complete lines are taken, and the rest
  // waits in `buffer_` for the next piece: "data: [DO" followed by "NE]\n" is read as one line.
  bool feed(const std::string& piece) {
    if (raw_.size() < kMaxErrorBody) raw_ += piece.substr(0, kMaxErrorBody - raw_.size());
    buffer_ += piece;
    size_t end;
    while ((end = buffer_.find('\n')) != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      takeLine(line);
    }
    return true;
  }

  const std::string& text() const { return text_; }
  const std::string& raw() const { return raw_; }
  const std::string& model() const { return model_; }
  // Minus one means the upstream reported no count, which keeps a reported zero distinct.
  long long inputTokens = -1;
  long long outputTokens = -1;
  bool finished = false;

 private:
  void takeLine(const std::string& line) {
    // Blank lines and other event fields are skipped; each data line is parsed as a whole JSON
    // value of its own.
    if (line.rfind("data:", 0) != 0) return;
    std::string data = line.substr(5);
    if (!data.empty() && data[0] == ' ') data.erase(0, 1);
    if (data == "[DONE]") {
      finished = true;
      return;
    }
    const nlohmann::json chunk = tessaline::base::parseJson<nlohmann::json>(data).value;
    // An unreadable chunk is passed over and the stream goes on.
    if (chunk.is_discarded() || !chunk.is_object()) return;
    if (chunk.contains("model") && chunk["model"].is_string()) model_ = chunk["model"];
    // Read before the choices, because the chunk carrying the usage normally has an empty choices
    // list. Chunks before it may hold null here, hence the object test.
    if (chunk.contains("usage") && chunk["usage"].is_object()) {
      inputTokens = chunk["usage"].value("prompt_tokens", -1LL);
      outputTokens = chunk["usage"].value("completion_tokens", -1LL);
    }
    if (!chunk.contains("choices") || !chunk["choices"].is_array()) return;
    for (const auto& choice : chunk["choices"]) {
      if (!choice.is_object() || !choice.contains("delta")) continue;
      const auto& delta = choice["delta"];
      if (delta.is_object() && delta.contains("content") && delta["content"].is_string()) {
        const std::string piece = delta["content"];
        text_ += piece;
        if (onDelta_ && !piece.empty()) onDelta_(piece);
      }
      if (choice.contains("finish_reason") && choice["finish_reason"].is_string()) {
        finished = true;
      }
    }
  }

  // A reference, so the function given to the constructor must outlive the stream.
  const std::function<void(const std::string&)>& onDelta_;
  std::string buffer_;
  std::string raw_;
  std::string text_;
  std::string model_;
};

}  // namespace

// Both accepted forms give the same address: a base ending in "/v1/" loses its slash and gains the
// path, while one already ending in the path is returned without a second copy.
std::string chatCompletionsUrl(const std::string& configured) {
  std::string url = configured;
  while (!url.empty() && url.back() == '/') url.pop_back();
  static const std::string kPath = "/chat/completions";
  if (url.size() >= kPath.size() &&
      url.compare(url.size() - kPath.size(), kPath.size(), kPath) == 0) {
    return url;
  }
  return url + kPath;
}

nlohmann::json upstreamBody(const ModelCall& call, const std::string& model) {
  nlohmann::json messages = nlohmann::json::array();
  messages.push_back({{"role", "system"}, {"content", call.system}});
  const std::vector<ChatMessage>& sent = call.request->messages;
  const std::string material = referenceMaterial(call);
  // Earlier messages go unchanged, in their order, after the system message.
  for (std::size_t i = 0; i < sent.size(); ++i) {
    // The reference material follows the last message, which holds the question.
    const std::string content =
        i + 1 == sent.size() ? composeUserMessage(sent[i].content, material) : sent[i].content;
    messages.push_back({{"role", sent[i].role}, {"content", content}});
  }
  nlohmann::json body = {{"model", model},
                         {"messages", messages},
                         {"stream", true},
                         {"stream_options", {{"include_usage", true}}}};
  if (call.request->maxOutputTokens) body["max_tokens"] = *call.request->maxOutputTokens;
  body["temperature"] = call.intent == "draft" || call.intent == "research" ? 0.2 : 0.3;
  return body;
}

ModelReply UpstreamAnswerer::answer(const ModelCall& call,
                                    const std::function<void(const std::string&)>& onDelta) {
  const std::string url = chatCompletionsUrl(settings_.url);
  std::vector<std::string> headers = {"Content-Type: application/json",
                                      "Accept: text/event-stream"};
  // Without a key no authorization header is sent.
  if (!settings_.key.empty()) headers.push_back("Authorization: Bearer " + settings_.key);
  UpstreamStream stream(onDelta);
  const FetchResult result = httpPostStreamed(
      url, headers, upstreamBody(call, settings_.model).dump(), kUpstreamTimeoutSeconds,
      [&stream](const std::string& piece) { return stream.feed(piece); });
  // The order matters: the status means something only once the upstream was reached, and 429 must
  // be picked out before the general test, which would report it as a failed model.
  if (!result.reached) {
    throw ApiError(502, "model_unavailable",
                   "The answering model could not be reached. Try again in a moment.");
  }
  if (result.status == 429) {
    throw ApiError(503, "model_busy", "The answering model is busy. Try again in a moment.");
  }
  if (result.status < 200 || result.status >= 300) {
    throw ApiError(
        502, "model_failed",
        "The answering model refused the request (status " + std::to_string(result.status) + ").");
  }
  // A transfer failure after the end mark is ignored, since the text was already complete by then.
  if (!result.failure.empty() && !stream.finished) {
    throw ApiError(502, "model_unavailable",
                   "The answering model stopped before the answer was complete.");
  }
  ModelReply reply;
  reply.text = stream.text();
  reply.model = stream.model().empty() ? settings_.model : stream.model();
  reply.modelLabel = reply.model;
  // The fallback estimates the request's own messages; the system text and passages are not part
  // of it.
  long long input = stream.inputTokens;
  if (input < 0) {
    input = 0;
    for (const ChatMessage& message : call.request->messages) {
      input += estimateTokens(message.content);
    }
  }
  const long long output =
      stream.outputTokens >= 0 ? stream.outputTokens : estimateTokens(reply.text);
  reply.costMicros = estimateCostMicros(input, output);
  return reply;
}

}  // namespace standin
