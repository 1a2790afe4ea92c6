#pragma once
// Recognising the engine's reply to one request among the lines it writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json.hpp"

namespace tessaline {

struct EngineReply {
  bool ok = false;
  Json result;                 // on success; null when the reply carried none
  std::string resultText;      // from readReplyText only: the result's JSON text
  std::string failureMessage;  // on failure, the sentence for the person
};

// The reply for request `id`, or nullopt for any other line: not JSON, no numeric `id`, or
// another request's id. `line` must already be known to be UTF-8.
std::optional<EngineReply> readReply(std::string_view line, std::uint64_t id);

// The same, with the result kept as JSON text (`resultText`; `result` stays null), so a large
// result is never built into a tree in the host. A reply laid out as the engine writes it
// ({"id":…,"ok":true,"result":…}) is checked whole (syntax and nesting) without building
// anything, and its result is cut out of `line` in place; any other reply is read as readReply
// reads it and its result written back as text.
std::optional<EngineReply> readReplyText(std::string&& line, std::uint64_t id);

// The `params` of a progress notification for request `id`:
//   {"method":"progress","params":{"requestId":id,"done":n,"total":n,"unit":"page"}}
// with `done` and `total` non-negative integers; nullopt for any other line.
std::optional<Json> readProgress(std::string_view line, std::uint64_t id);

}  // namespace tessaline
