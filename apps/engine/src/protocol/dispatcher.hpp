#pragma once
// Turns one request line into one reply line. Never throws: every malformed line gets an error
// reply, so the loop in main() survives anything its input holds. Replies are written in pieces
// (JsonOut), so a reply many times larger than its request is never held whole.
#include <string>
#include <string_view>

#include "protocol/json_out.hpp"
#include "protocol/method_table.hpp"

namespace engine {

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

  // The reply for a line that was too long to read whole.
  static std::string oversizedReply();

 private:
  MethodTable table_;
};

// Serialises a reply; invalid UTF-8 in strings is replaced rather than failing.
std::string serialiseReply(const Json& reply);

}  // namespace engine
