#include "answer/test_controls.hpp"

#include <chrono>

namespace standin {

void TestControls::set_next(CompletionDirective directive) {
  std::lock_guard lock(mutex_);
  next_ = std::move(directive);
}

CompletionDirective TestControls::take_next() {
  std::lock_guard lock(mutex_);
  CompletionDirective taken = std::move(next_);
  next_ = CompletionDirective{};
  taken.releaseGeneration = release_generation_;
  return taken;
}

void TestControls::release() {
  {
    std::lock_guard lock(mutex_);
    ++release_generation_;
  }
  released_.notify_all();
}

void TestControls::wake_all() {
  { std::lock_guard lock(mutex_); }
  released_.notify_all();
}

void TestControls::record_request(std::string body) {
  constexpr std::size_t kKept = 64;
  std::lock_guard lock(mutex_);
  if (requests_.size() == kKept) requests_.erase(requests_.begin());
  requests_.push_back(std::move(body));
}

std::vector<std::string> TestControls::recorded_requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestControls::wait_while_stalled(const CompletionDirective& directive,
                                      const std::atomic<bool>& stopping) {
  std::unique_lock lock(mutex_);
  while (release_generation_ == directive.releaseGeneration && !stopping.load()) {
    released_.wait_for(lock, std::chrono::milliseconds(200));
  }
}

}  // namespace standin
