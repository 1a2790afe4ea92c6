/*
 * Keeps the state that concurrent provider requests and test controls share, and touches it only
 * under one mutex. Results leave as copies or moved values, so no caller holds a reference into
 * the maps. Releasing held streams raises a counter instead of setting a flag: a waiter is freed
 * once the count differs from the one it saw on arrival.
 */
#include "providers/provider_fakes.hpp"

namespace standin {

bool ProviderFakes::accepts(const std::string& provider, const std::string& key) {
  std::lock_guard lock(mutex_);
  // Comes before both lookups, so a request without a key is refused whatever has been registered.
  if (key.empty()) return false;
  if (!defaultKey_.empty() && key == defaultKey_) return true;
  auto it = keys_.find(provider);
  return it != keys_.end() && it->second.count(key) > 0;
}

bool ProviderFakes::takesKeys(const std::string& provider) {
  std::lock_guard lock(mutex_);
  auto it = keys_.find(provider);
  return it != keys_.end() && !it->second.empty();
}

void ProviderFakes::release() {
  {
    std::lock_guard lock(mutex_);
    ++releases_;
  }
  released_.notify_all();
}

int ProviderFakes::holding() {
  std::lock_guard lock(mutex_);
  return holding_;
}

void ProviderFakes::accept(const std::string& provider, const std::string& key) {
  std::lock_guard lock(mutex_);
  keys_[provider].insert(key);
}

void ProviderFakes::queue(const std::string& provider, QueuedProviderReply reply) {
  std::lock_guard lock(mutex_);
  queued_[provider].push_back(std::move(reply));
}

std::optional<QueuedProviderReply> ProviderFakes::takeQueued(const std::string& provider) {
  std::lock_guard lock(mutex_);
  auto it = queued_.find(provider);
  if (it == queued_.end() || it->second.empty()) return std::nullopt;
  // Moved out and popped under one lock, so two simultaneous requests cannot play the same reply.
  QueuedProviderReply reply = std::move(it->second.front());
  it->second.pop_front();
  return reply;
}

void ProviderFakes::record(const std::string& provider, nlohmann::json request) {
  std::lock_guard lock(mutex_);
  last_[provider] = std::move(request);
}

nlohmann::json ProviderFakes::last(const std::string& provider) {
  std::lock_guard lock(mutex_);
  auto it = last_.find(provider);
  return it == last_.end() ? nlohmann::json(nullptr) : it->second;
}

void ProviderFakes::reset() {
  // The default key, the release count and streams already held stay as they were.
  std::lock_guard lock(mutex_);
  keys_.clear();
  queued_.clear();
  last_.clear();
}

}  // namespace standin
