// Events the stand-in streams: any JSON value as the data of an event must come out of the
// frame, read as a browser reads a server-sent event stream, as exactly that one event.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "answer/event_channel.hpp"

namespace {

// The events of `stream` by the event-stream rules: lines end at CR, LF or CRLF; "event" names
// the event, "data" lines are joined with LF; a blank line dispatches; a comment is skipped.
std::vector<standin::StreamEvent> readEvents(std::string_view stream) {
  std::vector<standin::StreamEvent> events;
  standin::StreamEvent current;
  bool hasData = false;
  while (!stream.empty()) {
    const std::size_t end = stream.find_first_of("\r\n");
    if (end == std::string_view::npos) break;  // an unfinished line is never dispatched
    const std::string_view line = stream.substr(0, end);
    const std::size_t skip = stream.substr(end, 2) == "\r\n" ? 2 : 1;
    stream.remove_prefix(end + skip);
    if (line.empty()) {
      if (hasData) events.push_back(current);
      current = {};
      hasData = false;
      continue;
    }
    if (line.front() == ':') continue;
    const std::size_t colon = line.find(':');
    const std::string_view field = line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (field == "event") current.name = value;
    if (field == "data") {
      if (hasData) current.data += '\n';
      current.data += value;
      hasData = true;
    }
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"progress", "delta", "sources", "done", "error"};
  const std::string name = kNames[data[0] % std::size(kNames)];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  nlohmann::json value = nlohmann::json::parse(rest, nullptr, false);
  if (value.is_discarded()) value = rest;
  // What the routes send: the value's JSON text. Text that is not UTF-8 cannot be dumped and
  // never reaches an event (everything sent was parsed from JSON first).
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::type_error&) {
    return 0;
  }

  std::string stream = standin::heartbeatFrame();
  stream += standin::frameEvent({name, text});
  const auto events = readEvents(stream);
  if (events.size() != 1 || events[0].name != name || events[0].data != text) std::abort();
  const auto back = nlohmann::json::parse(events[0].data, nullptr, false);
  if (back.is_discarded()) std::abort();
  return 0;
}
