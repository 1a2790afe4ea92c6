/*
 * A queue under one mutex between the thread that makes events and the one that sends them, plus
 * the text framing for the wire. Closing stops new events but keeps those already queued.
 */
#include "answer/event_channel.hpp"

namespace standin {

void EventChannel::push(StreamEvent event) {
  {
    std::lock_guard lock(mutex_);
    // An event pushed after close() is dropped silently.
    if (closed_) return;
    events_.push_back(std::move(event));
  }
  ready_.notify_all();
}

void EventChannel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

EventChannel::Wait EventChannel::next(std::chrono::milliseconds timeout, StreamEvent& out) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, timeout, [this] { return !events_.empty() || closed_; });
  // The queue is looked at before closed_, so a reader receives all that was pushed before the
  // close and sees Closed only once the queue is empty.
  if (!events_.empty()) {
    out = std::move(events_.front());
    events_.pop_front();
    return Wait::Event;
  }
  return closed_ ? Wait::Closed : Wait::Timeout;
}

std::string frameEvent(const StreamEvent& event) {
  // The data is single-line JSON, so one data line carries it.
  return "event: " + event.name + "\ndata: " + event.data + "\n\n";
}

std::string heartbeatFrame() {
  return ": heartbeat\n\n";
}

}  // namespace standin
