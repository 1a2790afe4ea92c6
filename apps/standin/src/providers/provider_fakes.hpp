#pragma once
// What the provider-shaped test endpoints remember between requests.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace standin {

// A reply a test queued for a provider's next request.
struct QueuedProviderReply {
  int status = 0;  // 0: answer normally after the delay
  std::string body;
  int delayMs = 0;
};

// What the provider fakes remember between requests: accepted keys, queued replies and the
// last request each provider received.
class ProviderFakes {
 public:
  explicit ProviderFakes(std::string defaultKey) : defaultKey_(std::move(defaultKey)) {}

  bool accepts(const std::string& provider, const std::string& key);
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
};

}  // namespace standin
