#pragma once
// Recognising the engine's reply to one request among the lines it writes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_stream.hpp"
#include "common/json.hpp"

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

// How request `id`'s success reply begins when the engine writes it: {"id":<id>,"ok":true,"result":
std::string writtenReplyHead(std::uint64_t id);

// Passes on the result of request `id`'s reply, laid out as the engine writes it, to `sink` in
// pieces as the line arrives, never holding the line: `first` is the line's beginning (it starts
// with writtenReplyHead(id)) and `more` fills its argument with the next piece of the line,
// returning false at the line's end (and after). The whole line is checked as it passes, building
// nothing: syntax, UTF-8, nesting up to base::kMaxJsonDepth, and that the reply object closes right
// after the result. A sink that stops taking pieces does not stop the check: the line is still read
// to its end.
//
// True when the line was well formed; the sink then had exactly the result's text, as the engine
// wrote it. False otherwise, where the line may have been left unread after the fault: the sink
// may have had a part of the result, which is not a value, and the engine must be let go.
bool streamWrittenResult(std::string first, std::uint64_t id,
                         const std::function<bool(std::string& piece)>& more,
                         const base::TextSink& sink);

// The `params` of a progress notification for request `id`:
//   {"method":"progress","params":{"requestId":id,"done":n,"total":n,"unit":"page"}}
// with `done` and `total` non-negative integers; nullopt for any other line.
std::optional<Json> readProgress(std::string_view line, std::uint64_t id);

}  // namespace tessaline
