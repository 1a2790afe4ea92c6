#pragma once
// Turns one request line into one reply line. Never throws: every malformed line gets an error
// reply, so the loop in main() survives anything its input holds. Replies are written in pieces
// (JsonOut), so a reply many times larger than its request is never held whole.
#include <string>
#include <string_view>

#include "protocol/json_out.hpp"
#include "protocol/method_table.hpp"

namespace engine {

// The longest text (one JSON string, once read) any method takes, in bytes.
inline constexpr std::size_t kMaxRequestTextBytes = std::size_t{64} * 1024 * 1024;

// Largest request line accepted, in bytes: 64 MiB of text plus room for JSON escapes.
inline constexpr std::size_t kMaxLineBytes = std::size_t{320} * 1024 * 1024;

class Dispatcher {
 public:
  explicit Dispatcher(MethodTable table) : table_(std::move(table)) {}

  // Writes the reply line (without the trailing newline) for one request line to `out`, and
  // returns false when the line is blank and needs no answer. The line's memory is given up as
  // soon as it is parsed, before the method runs.
  bool handle(std::string&& line, JsonOut& out) const;

  // The same reply as one string (tests, fuzzing).
  std::string handle(std::string_view line) const;

  // The reply for a line that was too long to read whole, given the line's first bytes (the id
  // it starts with, as the host writes requests, is answered).
  static std::string oversizedReply(std::string_view head = {});

 private:
  MethodTable table_;
};

// Serialises a reply; invalid UTF-8 in strings is replaced rather than failing.
std::string serialiseReply(const Json& reply);

// The id a request line begins with when it begins {"id":<digits>, as the host writes every
// request; null otherwise. Lets a line that cannot be read whole still be answered to its
// sender, which waits for its own id.
Json leadingId(std::string_view line);

}  // namespace engine
