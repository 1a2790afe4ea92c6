#pragma once
// Events the host sends the page without being asked, such as a long read's progress. The
// window and serve mode each deliver them in their own way; until one is set, events are
// dropped (the page only ever shows them as they happen, so nothing is owed later).
//
// Threads: `emit` may be called from any thread, including a worker in the middle of a
// command; the deliverer is responsible for reaching the page's thread.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/json.hpp"

namespace tessaline {

// A place's stored documents changed (one filed or deleted there, or its workspace removed),
// whoever asked for it: {scope: the workspace's id, or null for Global memory}. The page keeps
// each place's list of documents until it hears this.
inline constexpr const char* kDocumentsChangedEvent = "documents.changed";

class HostEvents {
 public:
  using Deliver = std::function<void(const std::string& name, const Json& detail)>;

  void setDeliver(Deliver deliver) {
    std::lock_guard lock(mutex_);
    deliver_ = std::move(deliver);
  }

  void emit(const std::string& name, const Json& detail) const {
    Deliver deliver;
    {
      std::lock_guard lock(mutex_);
      deliver = deliver_;
    }
    if (deliver) deliver(name, detail);
  }

 private:
  mutable std::mutex mutex_;
  Deliver deliver_;
};

// Tells the page that `scope`'s documents changed (kDocumentsChangedEvent). Call once the
// change is in the vault, outside its lock.
inline void emitDocumentsChanged(const HostEvents& events,
                                 const std::optional<std::string>& scope) {
  events.emit(kDocumentsChangedEvent, Json{{"scope", scope ? Json(*scope) : Json()}});
}

}  // namespace tessaline
