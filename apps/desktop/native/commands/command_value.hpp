#pragma once
// What a command answers with: a value, or a value streamed as JSON text. A large engine result
// (a document's redactions, a long text's scan) is streamed from the engine's pipe to the page as
// it arrives, so the host never holds it whole: the bridges write their envelope around the
// pieces. Plain value type; not shared between threads while in use.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json_depth.hpp"
#include "base/text_stream.hpp"
#include "common/json.hpp"

namespace tessaline {

class CommandValue {
 public:
  CommandValue(Json value) : value_(std::move(value)) {}  // NOLINT: a value is a command value

  // A value whose JSON text `stream` writes when the reply is sent (see base::TextStream); the
  // stream holds whatever it reads from (the engine) until it has run or been dropped. Runs once.
  static CommandValue streamed(base::TextStream stream) {
    CommandValue out{Json()};
    out.stream_ = std::move(stream);
    return out;
  }

  bool isStreamed() const { return static_cast<bool>(stream_); }

  // Writes the value's JSON text to `sink`: at once for a value, in pieces for a streamed one.
  // Throws what the stream throws when it cannot finish; what reached the sink is then no value.
  void writeTo(const base::TextSink& sink) && {
    if (stream_) {
      base::TextStream stream = std::move(stream_);
      stream_ = nullptr;
      stream(sink);
    } else {
      sink(text_ ? *text_ : value_.dump());
    }
  }

  // The value's JSON text, whole; throws as writeTo.
  std::string text() && {
    readWhole();
    return text_ ? std::move(*text_) : value_.dump();
  }

  // The value as a tree, reading a streamed text whole first (kept for a later reading): for
  // callers that look inside a value. Throws as writeTo.
  operator Json() const {  // NOLINT: tests and fixtures read replies as values
    readWhole();
    return text_ ? base::parseJson<Json>(*text_).value : value_;
  }

 private:
  void readWhole() const {
    if (!stream_) return;
    base::TextStream stream = std::move(stream_);
    stream_ = nullptr;
    std::string out;
    stream([&out](std::string_view piece) {
      out.append(piece);
      return true;
    });
    text_ = std::move(out);
  }

  Json value_;
  // A streamed value, until it runs; what it wrote once it was read whole.
  mutable base::TextStream stream_;
  mutable std::optional<std::string> text_;
};

}  // namespace tessaline
