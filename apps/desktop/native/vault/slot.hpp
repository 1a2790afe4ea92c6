#pragma once
// A value behind a lock that remembers when a holder failed unexpectedly while holding it.
// Such a lock is "broken": later takers are refused rather than shown a half-done state.
#include <mutex>
#include <optional>

namespace tessaline {

template <typename T>
class Slot {
 public:
  class Guard {
   public:
    Guard(Slot& slot) : slot_(slot), lock_(slot.mutex_) {}
    std::optional<T>& value() { return slot_.value_; }
    void markBroken() { slot_.broken_ = true; }

   private:
    Slot& slot_;
    std::unique_lock<std::mutex> lock_;
  };

  // Takes the lock, waiting while another holder has it; nullopt when the lock is broken.
  std::optional<Guard> take() {
    std::optional<Guard> guard(std::in_place, *this);
    if (broken_) return std::nullopt;
    return guard;
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
  bool broken_ = false;
};

}  // namespace tessaline
