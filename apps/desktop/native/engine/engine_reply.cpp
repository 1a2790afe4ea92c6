#include "engine/engine_reply.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json_depth.hpp"
#include "base/json_stream_check.hpp"
#include "base/trim.hpp"
#include "engine/engine_error.hpp"

namespace tessaline {

namespace {

// Passes the result's bytes of a streamed reply on to the sink, less the reply object's closing
// brace: a brace and blanks at a piece's end are held back until what follows shows whether they
// close the reply.
class ResultPassing {
 public:
  explicit ResultPassing(const base::TextSink& sink) : sink_(sink) {}

  void pass(std::string_view bytes) {
    held_.append(bytes);
    std::size_t keep = held_.size();
    while (keep > 0 && blank(held_[keep - 1])) --keep;
    if (keep > 0 && held_[keep - 1] == '}') --keep;
    if (keep == 0) return;
    if (!sinkGone_ && !sink_(std::string_view(held_).substr(0, keep))) sinkGone_ = true;
    held_.erase(0, keep);
  }

  // Once the whole line has been checked: what is held back is the reply's closing brace.
  bool closedAfterResult() const { return !held_.empty() && held_.front() == '}'; }

 private:
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  const base::TextSink& sink_;
  std::string held_;
  bool sinkGone_ = false;
};

// The result's text when `line` is request `id`'s success reply laid out as the engine writes it.
bool cutWrittenResult(std::string& line, std::uint64_t id) {
  const std::string head = writtenReplyHead(id);
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r' || line[end - 1] == ' ')) {
    --end;
  }
  if (end < head.size() + 2 || line.compare(0, head.size(), head) != 0 || line[end - 1] != '}') {
    return false;
  }
  // The same check a streamed reply passes. Lone surrogate escapes fail here too and are left to
  // the reader that repairs them.
  base::JsonStreamCheck check;
  if (!check.feed(line) || !check.finish()) return false;
  // The head fixed the first three members (id, ok, result); exactly these three means what
  // follows "result": up to the closing brace is one value.
  if (check.topLevelMembers() != 3) return false;
  line.resize(end - 1);
  line.erase(0, head.size());
  return true;
}

}  // namespace

std::string writtenReplyHead(std::uint64_t id) {
  return "{\"id\":" + std::to_string(id) + ",\"ok\":true,\"result\":";
}

bool streamWrittenResult(std::string first, std::uint64_t id,
                         const std::function<bool(std::string& piece)>& more,
                         const base::TextSink& sink) {
  const std::string head = writtenReplyHead(id);
  if (first.compare(0, head.size(), head) != 0) return false;
  // Each piece is checked before any of it goes on; the head fixes the first three members (id,
  // ok, result), so a fourth is a member after the result.
  base::JsonStreamCheck check;
  ResultPassing passing(sink);
  std::string piece = std::move(first);
  std::size_t from = head.size();
  do {
    if (!check.feed(piece) || check.topLevelMembers() > 3) return false;
    passing.pass(std::string_view(piece).substr(from));
    from = 0;
  } while (more(piece));
  return check.finish() && passing.closedAfterResult();
}

std::optional<EngineReply> readReplyText(std::string&& line, std::uint64_t id) {
  if (cutWrittenResult(line, id)) {
    EngineReply reply;
    reply.ok = true;
    reply.resultText = std::move(line);
    return reply;
  }
  std::optional<EngineReply> reply = readReply(line, id);
  if (reply && reply->ok) {
    reply->resultText = reply->result.dump();
    reply->result = Json();
  }
  return reply;
}

std::optional<EngineReply> readReply(std::string_view line, std::uint64_t id) {
  std::string_view body = base::trim(line);
  if (body.empty()) return std::nullopt;
  Json value = base::parseJson<Json>(body).value;
  if (value.is_discarded() || !value.is_object()) return std::nullopt;

  auto idMember = value.find("id");
  if (idMember == value.end() || !idMember->is_number_unsigned() ||
      idMember->get<std::uint64_t>() != id) {
    return std::nullopt;
  }

  EngineReply reply;
  auto ok = value.find("ok");
  reply.ok = ok != value.end() && ok->is_boolean() && ok->get<bool>();
  if (reply.ok) {
    auto result = value.find("result");
    if (result != value.end()) reply.result = std::move(*result);
    return reply;
  }
  reply.failureMessage = kEngineFailedMessage;
  auto error = value.find("error");
  if (error != value.end() && error->is_object()) {
    auto message = error->find("message");
    if (message != error->end() && message->is_string()) {
      reply.failureMessage = message->get<std::string>();
    }
  }
  return reply;
}

std::optional<Json> readProgress(std::string_view line, std::uint64_t id) {
  std::string_view body = base::trim(line);
  if (body.empty()) return std::nullopt;
  Json value = base::parseJson<Json>(body).value;
  if (value.is_discarded() || !value.is_object() || value.contains("id")) return std::nullopt;
  auto method = value.find("method");
  auto params = value.find("params");
  if (method == value.end() || *method != "progress" || params == value.end() ||
      !params->is_object()) {
    return std::nullopt;
  }
  auto isCount = [&](const char* name) {
    auto member = params->find(name);
    return member != params->end() && member->is_number_unsigned();
  };
  if (!isCount("requestId") || (*params)["requestId"].get<std::uint64_t>() != id ||
      !isCount("done") || !isCount("total")) {
    return std::nullopt;
  }
  Json progress{{"done", (*params)["done"]}, {"total", (*params)["total"]}};
  auto unit = params->find("unit");
  progress["unit"] = unit != params->end() && unit->is_string() ? *unit : Json("page");
  return progress;
}

}  // namespace tessaline
