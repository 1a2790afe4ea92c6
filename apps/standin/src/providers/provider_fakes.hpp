#pragma once
// What the provider-shaped test endpoints remember between requests.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

// A reply a test queued for a provider's next request.
struct QueuedProviderReply {
  int status = 0;  // 0: answer normally after the delay
  std::string body;
  int delayMs = 0;
  // A streamed answer instead (the person's own server): these pieces, then how it ends —
  // "done" ([DONE]), "cut" (the connection drops mid-answer) or "hold" (kept open until a test
  // releases it, or the client goes away).
  std::vector<std::string> pieces;
  std::string end = "done";
};

// What the provider fakes remember between requests: accepted keys, queued replies and the
// last request each provider received.
class ProviderFakes {
 public:
  explicit ProviderFakes(std::string defaultKey) : defaultKey_(std::move(defaultKey)) {}

  bool accepts(const std::string& provider, const std::string& key);
  // Whether any key was registered for the provider (a server the person runs may take none).
  bool takesKeys(const std::string& provider);
  // Held streams wait here until released; `waitForRelease` answers false when `alive` fails.
  void release();
  template <typename Alive>
  bool waitForRelease(Alive alive) {
    std::unique_lock lock(mutex_);
    const int seen = releases_;
    ++holding_;
    while (releases_ == seen) {
      if (!alive()) {
        --holding_;
        return false;
      }
      released_.wait_for(lock, std::chrono::milliseconds(50));
    }
    --holding_;
    return true;
  }
  int holding();
  void accept(const std::string& provider, const std::string& key);
  void queue(const std::string& provider, QueuedProviderReply reply);
  std::optional<QueuedProviderReply> takeQueued(const std::string& provider);
  void record(const std::string& provider, nlohmann::json request);
  nlohmann::json last(const std::string& provider);
  void reset();

 private:
  std::mutex mutex_;
  std::string defaultKey_;
  std::map<std::string, std::set<std::string>> keys_;
  std::map<std::string, std::deque<QueuedProviderReply>> queued_;
  std::map<std::string, nlohmann::json> last_;
  std::condition_variable released_;
  int releases_ = 0;
  int holding_ = 0;
};

}  // namespace standin
