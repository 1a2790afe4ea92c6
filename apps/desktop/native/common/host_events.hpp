#pragma once
// Events the host sends the page without being asked, such as a long read's progress. The
// window and serve mode each deliver them in their own way; until one is set, events are
// dropped (the page only ever shows them as they happen, so nothing is owed later).
//
// Threads: `emit` may be called from any thread, including a worker in the middle of a
// command; the deliverer is responsible for reaching the page's thread.
#include <functional>
#include <mutex>
#include <string>

#include "common/json.hpp"

namespace tessaline {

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

}  // namespace tessaline
