#pragma once
// What a command answers with: a value, or the JSON text of one passed on as it is. A large
// engine result (a document's redactions, a long text's scan) stays the text the engine wrote,
// so the host neither holds it as a tree nor writes it again: the bridges write their envelope
// around the text. Plain value type; not shared between threads while in use.
#include <optional>
#include <string>
#include <utility>

#include "base/json_depth.hpp"
#include "json.hpp"

namespace tessaline {

class CommandValue {
 public:
  CommandValue(Json value) : value_(std::move(value)) {}  // NOLINT: a value is a command value

  // `text` must be one complete JSON text, as Json::dump() would write it (the engine client
  // checks the engine's reply before passing its result on).
  static CommandValue fromText(std::string text) {
    CommandValue out{Json()};
    out.text_ = std::move(text);
    return out;
  }

  // The JSON text of the value.
  std::string text() && { return text_ ? std::move(*text_) : value_.dump(); }

  // The value as a tree, reading a passed-on text back: for callers that look inside a value.
  operator Json() const {  // NOLINT: tests and fixtures read replies as values
    return text_ ? base::parseJson<Json>(*text_).value : value_;
  }

 private:
  Json value_;
  std::optional<std::string> text_;
};

}  // namespace tessaline
