#include "own_keys/chat_stream.hpp"

#include "base/json_depth.hpp"

namespace tessaline {

namespace {

std::uint64_t count(const Json& value, const char* pointer) {
  const Json::json_pointer path(pointer);
  if (!value.contains(path)) return 0;
  const Json& found = value.at(path);
  if (found.is_number_unsigned()) return found.get<std::uint64_t>();
  if (found.is_number_integer() && found.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(found.get<std::int64_t>());
  }
  return 0;
}

const Json* stringAt(const Json& value, const char* pointer) {
  const Json::json_pointer path(pointer);
  if (!value.contains(path) || !value.at(path).is_string()) return nullptr;
  return &value.at(path);
}

}  // namespace

std::string ChatStreamReader::event(const Json& value) {
  if (!value.is_object()) {
    unreadable_ = true;
    return "";
  }
  sawEvent_ = true;
  if (auto error = value.find("error"); error != value.end()) {
    unreadable_ = true;
    if (error->is_string()) {
      errorWords_ = error->get<std::string>();
    } else if (const Json* words = stringAt(value, "/error/message")) {
      errorWords_ = words->get<std::string>();
    }
    return "";
  }
  if (const Json* model = stringAt(value, "/model"); model != nullptr && model_.empty()) {
    model_ = model->get<std::string>();
  }
  if (value.contains("usage") && value["usage"].is_object()) {
    inputTokens_ = count(value, "/usage/prompt_tokens");
    outputTokens_ = count(value, "/usage/completion_tokens");
  }
  std::string piece;
  // A streamed event carries a delta; a whole reply (or a server mixing the two) a message.
  if (const Json* delta = stringAt(value, "/choices/0/delta/content")) {
    piece = delta->get<std::string>();
  } else if (const Json* message = stringAt(value, "/choices/0/message/content")) {
    piece = message->get<std::string>();
    finished_ = true;
  }
  if (const Json::json_pointer reason("/choices/0/finish_reason");
      value.contains(reason) && value.at(reason).is_string()) {
    finished_ = true;
  }
  text_ += piece;
  return piece;
}

std::string ChatStreamReader::line(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (!text.starts_with("data:")) return "";  // comments, event names, ids and blank lines
  text.remove_prefix(5);
  if (text.starts_with(' ')) text.remove_prefix(1);
  if (text == "[DONE]") {
    done_ = true;
    return "";
  }
  const Json value = base::parseJson<Json>(std::string(text)).value;
  if (value.is_discarded()) {
    unreadable_ = true;
    return "";
  }
  return event(value);
}

std::string ChatStreamReader::feed(std::string_view piece) {
  pending_.append(piece);
  if (!sawEvent_ && !done_) {
    const std::size_t first = pending_.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    // A body that opens as JSON is a whole reply, read when it ends (it may span lines).
    if (pending_[first] == '{') {
      whole_ = true;
      return "";
    }
  }
  std::string out;
  std::size_t start = 0;
  for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
    out += line(std::string_view(pending_).substr(start, end - start));
  }
  pending_.erase(0, start);
  return out;
}

std::string ChatStreamReader::finish() {
  std::string rest = std::move(pending_);
  pending_.clear();
  if (whole_) {
    // Not a stream at all: a server that answered the request whole, as JSON.
    const Json value = base::parseJson<Json>(rest).value;
    if (value.is_discarded()) {
      unreadable_ = true;
      return "";
    }
    return event(value);
  }
  std::string last = line(rest);
  // Neither an event nor the end came: whatever this was, it was not an answer.
  if (!sawEvent_ && !done_) unreadable_ = true;
  return last;
}

}  // namespace tessaline
