#pragma once
// What tests may ask of the next completion instead of a normal answer.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// What a test asked the next completion to do instead of answering normally.
struct CompletionDirective {
  struct Failure {
    int status = 500;
    std::string code;
    std::string message;
  };
  std::optional<Failure> fail;   // refuse after the plan step, as an "error" event
  bool stall = false;            // hold before the model is asked, until released
  std::optional<int> dropAfter;  // close the connection after this many events
  // The answer's text, written in place of the model's (placeholders pass through as given),
  // so a test can script what an answer proposes.
  std::optional<std::string> answer;
  // The release count when the directive was taken: a release that comes before the completion
  // reaches its stall point still lets it go.
  unsigned long long releaseGeneration = 0;
};

// Test controls, reachable only when the service was started with --test-controls.
class TestControls {
 public:
  void setNext(CompletionDirective directive);
  // Takes the directive for the completion starting now (empty when none was set).
  CompletionDirective takeNext();

  // Releases every stalled completion.
  void release();
  // Waits until a release after `directive` was taken, or until `stopping` becomes true.
  void waitWhileStalled(const CompletionDirective& directive, const std::atomic<bool>& stopping);
  // Wakes stalled waiters so they see that the service is stopping.
  void wakeAll();

  // Keeps the body of a completion request exactly as it arrived, so a test can check what
  // left the computer. The oldest are dropped past a limit.
  void recordRequest(std::string body);
  std::vector<std::string> recordedRequests();

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  CompletionDirective next_;
  unsigned long long releaseGeneration_ = 0;
  std::vector<std::string> requests_;
};

}  // namespace standin
