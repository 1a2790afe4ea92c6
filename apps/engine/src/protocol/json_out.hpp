#pragma once
// Writes JSON text in pieces to a sink (the engine's standard output, or a string), for replies
// too large to build as a tree first: a scan of dense personal data has a reply ten times the
// size of its text. The text written is byte for byte what serialiseReply makes of the same
// value. One writer per reply, on one thread; the sink's errors (a closed pipe) are its own.
#include <functional>
#include <string>
#include <string_view>

#include "protocol/method_table.hpp"

namespace engine {

class JsonOut {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit JsonOut(Sink sink);
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  // JSON text as it is (punctuation, keys known to need no escapes).
  void raw(std::string_view text);
  // A quoted string; invalid UTF-8 is replaced as serialiseReply replaces it.
  void string(std::string_view text);
  // A small value of any kind.
  void value(const Json& v);
  void number(std::uint64_t n);
  // Hands what is buffered to the sink.
  void flush();

 private:
  void spill();

  Sink sink_;
  std::string buffer_;
};

}  // namespace engine
