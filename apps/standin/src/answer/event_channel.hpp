#pragma once
// The server-sent events of one streamed answer, written as they are made.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace standin {

// One server-sent event: its name and its data (JSON text on one line).
struct StreamEvent {
  std::string name;
  std::string data;
};

// Carries the events of one answer from the thread that makes it to the connection that sends
// them. The maker never waits for the reader: a reader that went away only stops reading.
class EventChannel {
 public:
  void push(StreamEvent event);
  // Marks the end: no further events.
  void close();

  enum class Wait { Event, Timeout, Closed };
  // Waits up to `timeout` for the next event.
  Wait next(std::chrono::milliseconds timeout, StreamEvent& out);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<StreamEvent> events_;
  bool closed_ = false;
};

// The text of one event on the wire, and of a heartbeat comment.
std::string frameEvent(const StreamEvent& event);
std::string heartbeatFrame();

}  // namespace standin
