/*
 * Hands a test's directive to the next completion, holds stalled completions on a condition
 * variable and keeps recent request bodies, all under one mutex. A release is a step of a counter,
 * which waiters compare with the count that takeNext put on their directive.
 */
#include "answer/test_controls.hpp"

#include <chrono>

namespace standin {

void TestControls::setNext(CompletionDirective directive) {
  std::lock_guard lock(mutex_);
  next_ = std::move(directive);
}

CompletionDirective TestControls::takeNext() {
  std::lock_guard lock(mutex_);
  CompletionDirective taken = std::move(next_);
  next_ = CompletionDirective{};
  taken.releaseGeneration = releaseGeneration_;
  return taken;
}

void TestControls::release() {
  {
    std::lock_guard lock(mutex_);
    ++releaseGeneration_;
  }
  released_.notify_all();
}

// Set the stopping flag before calling this. Passing through the lock means a waiter that has just
// read the flag as false is already waiting when the notice comes.
void TestControls::wakeAll() {
  { std::lock_guard lock(mutex_); }
  released_.notify_all();
}

void TestControls::recordRequest(std::string body) {
  constexpr std::size_t kKept = 64;
  std::lock_guard lock(mutex_);
  if (requests_.size() == kKept) requests_.erase(requests_.begin());
  requests_.push_back(std::move(body));
}

std::vector<std::string> TestControls::recordedRequests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestControls::waitWhileStalled(const CompletionDirective& directive,
                                    const std::atomic<bool>& stopping) {
  std::unique_lock lock(mutex_);
  while (releaseGeneration_ == directive.releaseGeneration && !stopping.load()) {
    // The timeout makes the flag be read again even without a notice.
    released_.wait_for(lock, std::chrono::milliseconds(200));
  }
}

}  // namespace standin
