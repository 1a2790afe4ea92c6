#include "engine/engine_reply.hpp"

#include <cstddef>
#include <cstdint>

#include "base/json_depth.hpp"
#include "base/trim.hpp"
#include "engine/engine_error.hpp"

namespace tessaline {

namespace {

// A SAX pass that builds nothing: it checks syntax and nesting and notes the top-level keys.
class ReplyCheck {
 public:
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return ++depth_ <= base::kMaxJsonDepth; }
  bool end_object() { return --depth_, true; }
  bool start_array(std::size_t) { return ++depth_ <= base::kMaxJsonDepth; }
  bool end_array() { return --depth_, true; }
  bool key(Json::string_t& name) {
    if (depth_ == 1) topKeys_ += name + '\n';
    return topKeys_.size() < 64;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }
  const std::string& topKeys() const { return topKeys_; }

 private:
  std::size_t depth_ = 0;
  std::string topKeys_;
};

// The result's text when `line` is request `id`'s success reply laid out as the engine writes it.
bool cutWrittenResult(std::string& line, std::uint64_t id) {
  const std::string head = "{\"id\":" + std::to_string(id) + ",\"ok\":true,\"result\":";
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r' || line[end - 1] == ' ')) {
    --end;
  }
  if (end < head.size() + 2 || line.compare(0, head.size(), head) != 0 || line[end - 1] != '}') {
    return false;
  }
  // Lone surrogate escapes fail here too and are left to the reader that repairs them.
  ReplyCheck check;
  if (!Json::sax_parse(line.data(), line.data() + line.size(), &check)) return false;
  // Exactly these three members: what follows "result": up to the closing brace is one value.
  if (check.topKeys() != "id\nok\nresult\n") return false;
  line.resize(end - 1);
  line.erase(0, head.size());
  return true;
}

}  // namespace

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
