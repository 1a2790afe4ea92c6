/*
 * Keeps a short list of value sets under one mutex, most recently used first: hold adds at the
 * front and trims the back, and a successful find moves its entry to the front.
 */
#include "privacy/known_value_sets.hpp"

namespace engine::privacy {

KnownValueSets& KnownValueSets::shared() {
  static KnownValueSets sets;
  return sets;
}

void KnownValueSets::hold(const std::string& name, std::uint64_t version,
                          std::shared_ptr<const KnownValueSet> set) {
  std::lock_guard lock(mutex_);
  // Whatever its version, the old entry goes first, so names stay unique and find can stop at the
  // first match.
  held_.remove_if([&](const Held& h) { return h.name == name; });
  held_.push_front(Held{name, version, std::move(set)});
  while (held_.size() > kept_) held_.pop_back();
}

std::optional<std::shared_ptr<const KnownValueSet>> KnownValueSets::find(const std::string& name,
                                                                         std::uint64_t version) {
  std::lock_guard lock(mutex_);
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->name != name) continue;
    // A version mismatch leaves the entry where it is, so such lookups do not delay its being
    // dropped.
    if (it->version != version) return std::nullopt;
    held_.splice(held_.begin(), held_, it);
    return held_.front().set;
  }
  return std::nullopt;
}

void KnownValueSets::clear() {
  std::lock_guard lock(mutex_);
  held_.clear();
}

}  // namespace engine::privacy
