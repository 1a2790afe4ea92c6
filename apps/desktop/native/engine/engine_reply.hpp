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
  std::string failureMessage;  // on failure, the sentence for the person
};

// The reply for request `id`, or nullopt for any other line: not JSON, no numeric `id`, or
// another request's id. `line` must already be known to be UTF-8.
std::optional<EngineReply> readReply(std::string_view line, std::uint64_t id);

// The `params` of a progress notification for request `id`:
//   {"method":"progress","params":{"requestId":id,"done":n,"total":n,"unit":"page"}}
// with `done` and `total` non-negative integers; nullopt for any other line.
std::optional<Json> readProgress(std::string_view line, std::uint64_t id);

}  // namespace tessaline
