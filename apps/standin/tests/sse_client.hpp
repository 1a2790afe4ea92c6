#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin::testing {

struct SseEvent {
  std::string event;
  std::string data;
};

// Splits a server-sent event stream into events the way a browser client does: blocks end at a
// blank line ("\n\n" or "\r\n\r\n"), "event:" names the event (default "message"), "data:"
// lines join with "\n", comment lines (":") carry no event.
class SseParser {
 public:
  // Feeds bytes as they arrive; returns the events completed by them.
  std::vector<SseEvent> feed(const std::string& bytes);
  // The events left when the stream ends.
  std::vector<SseEvent> finish();
  int comments() const { return comments_; }

 private:
  std::vector<SseEvent> takeBlocks(bool atEnd);
  std::string buffer_;
  int comments_ = 0;
};

struct SseStream {
  long status = 0;
  std::string contentType;
  std::vector<SseEvent> events;
  int comments = 0;
  bool completed = false;  // the body ended cleanly (not cut off, not stopped by us)
  std::string errorBody;   // the reply body when the status is not 2xx
};

// POSTs `body` and reads the reply as an event stream, incrementally, over a real socket.
// `onEvent` returning false stops listening (the connection is closed).
SseStream readStream(const std::string& url, const std::string& token, const std::string& body,
                     const std::function<bool(const SseEvent&)>& onEvent = {},
                     const std::function<void()>& onComment = {});

// The progress events' kinds in order, for comparing sequences.
std::vector<std::string> progressKinds(const SseStream& stream);

}  // namespace standin::testing
