#pragma once
// Turns one request line into one reply line. Never throws: every malformed line gets an error
// reply, so the loop in main() survives anything its input holds.
#include <string>
#include <string_view>

#include "protocol/method_table.hpp"

namespace engine {

// Largest request line accepted, in bytes: 64 MiB of text plus room for JSON escapes.
inline constexpr std::size_t kMaxLineBytes = std::size_t{320} * 1024 * 1024;

class Dispatcher {
 public:
  explicit Dispatcher(MethodTable table) : table_(std::move(table)) {}

  // The reply line (without the trailing newline) for one request line, or an empty string when
  // the line is blank and needs no answer.
  std::string handle(std::string_view line) const;

  // The reply for a line that was too long to read whole.
  static std::string oversizedReply();

 private:
  MethodTable table_;
};

// Serialises a reply; invalid UTF-8 in strings is replaced rather than failing.
std::string serialiseReply(const Json& reply);

}  // namespace engine
