/*
 * Appends each open or copy request to one JSON array under a mutex, so requests and reads may
 * come from different threads.
 */
#include "bridge/recorded_desktop.hpp"

namespace tessaline {

void RecordedDesktop::openAddress(const std::string& address) {
  std::lock_guard lock(mutex_);
  recorded_.push_back(Json{{"kind", "open"}, {"address", address}});
}

bool RecordedDesktop::copy(const std::string& text, const std::string& html) {
  std::lock_guard lock(mutex_);
  recorded_.push_back(Json{{"kind", "copy"}, {"text", text}, {"html", html}});
  return true;
}

Json RecordedDesktop::recorded() const {
  // Returns a copy made under the lock.
  std::lock_guard lock(mutex_);
  return recorded_;
}

}  // namespace tessaline
