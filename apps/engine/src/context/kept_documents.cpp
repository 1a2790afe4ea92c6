/*
 * Keeps two byte totals in step under one mutex, one for each place and one for the whole store. A
 * take moves its place to the front, stores the texts it was given, collects texts or missing ids,
 * and lets makeRoom evict from the back.
 */
#include "context/kept_documents.hpp"

#include <algorithm>

namespace engine {

KeptDocuments::Taken KeptDocuments::take(const std::string& place, std::vector<Listed> listed) {
  std::lock_guard lock(mutex_);
  auto it =
      std::find_if(places_.begin(), places_.end(), [&](const Place& p) { return p.name == place; });
  if (it == places_.end()) {
    places_.push_front(Place{place, {}, 0});
  } else {
    places_.splice(places_.begin(), places_, it);
  }
  Place& kept = places_.front();
  Taken taken;
  for (Listed& l : listed) {
    auto& slot = kept.documents[l.id];
    if (l.text) {
      // The old size leaves both totals before the new one is added: replacing 100 bytes with 40
      // lowers each by 60.
      kept.bytes -= slot.text ? slot.text->size() : 0;
      bytes_ -= slot.text ? slot.text->size() : 0;
      slot.version = l.version;
      slot.text = std::make_shared<const std::string>(std::move(*l.text));
      kept.bytes += slot.text->size();
      bytes_ += slot.text->size();
    } else if (!slot.text || slot.version != l.version) {
      taken.missing.push_back(l.id);
      continue;
    }
    // Shared, not copied, so the text outlives an eviction while the caller holds it.
    taken.texts.push_back(slot.text);
  }
  // Texts given in this request stay kept, so the retry can name them by version alone.
  if (!taken.missing.empty()) {
    taken.texts.clear();
    // Ids listed without a text and never held leave no empty slot behind.
    std::erase_if(kept.documents, [](const auto& d) { return !d.second.text; });
  } else {
    std::unordered_map<std::string, bool> named;
    for (const Listed& l : listed) named[l.id] = true;
    std::erase_if(kept.documents, [&](const auto& d) {
      if (named.count(d.first) > 0) return false;
      kept.bytes -= d.second.text ? d.second.text->size() : 0;
      bytes_ -= d.second.text ? d.second.text->size() : 0;
      return true;
    });
  }
  makeRoom();
  return taken;
}

// The caller must already hold the mutex.
void KeptDocuments::makeRoom() {
  // The place just used stays, however large: its texts are what this request is built from.
  while (bytes_ > maxBytes_ && places_.size() > 1) {
    bytes_ -= places_.back().bytes;
    places_.pop_back();
  }
}

std::size_t KeptDocuments::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace engine
