#pragma once
// Reading an OpenAI-compatible streamed chat completion ("text/event-stream"): "data: {json}"
// events each carrying a piece of the answer at /choices/0/delta/content, ended by
// "data: [DONE]". Pieces arrive split anywhere, events too, so the reader keeps what it has not
// yet seen the end of. A server that ignores `stream` and answers one JSON body is read as well.
//
// Threads: one reader per answer, used by one thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace tessaline {

class ChatStreamReader {
 public:
  // Takes the next piece of the body and answers the answer text it completed (possibly empty).
  std::string feed(std::string_view piece);

  // The body ended: answers the text still owed (the last event without its line break, or the
  // whole of a body that was one JSON reply).
  std::string finish();

  const std::string& text() const { return text_; }
  // "[DONE]" came, or a choice said why it finished: the answer is whole.
  bool complete() const { return done_ || finished_; }
  // An event that was not JSON, or one that carried the server's own error.
  bool unreadable() const { return unreadable_; }
  // The server's own words from an error event, if it sent one.
  const std::optional<std::string>& errorWords() const { return errorWords_; }
  std::uint64_t inputTokens() const { return inputTokens_; }
  std::uint64_t outputTokens() const { return outputTokens_; }
  const std::string& model() const { return model_; }

 private:
  std::string line(std::string_view line);
  std::string event(const Json& value);

  std::string pending_;
  std::string text_;
  std::string model_;
  bool sawEvent_ = false;
  bool whole_ = false;
  bool done_ = false;
  bool finished_ = false;
  bool unreadable_ = false;
  std::optional<std::string> errorWords_;
  std::uint64_t inputTokens_ = 0;
  std::uint64_t outputTokens_ = 0;
};

}  // namespace tessaline
