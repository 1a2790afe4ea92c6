#include "platform/call_pieces.hpp"

#include <algorithm>
#include <utility>

namespace tessaline {

namespace {

// The null at `place` inside `args`, or nullptr when the place is not there or holds anything
// else (a place named twice finds the string put there the first time).
Json* slotAt(Json& args, const Json& place) {
  if (!place.is_array()) return nullptr;
  Json* node = &args;
  for (const Json& step : place) {
    if (step.is_string() && node->is_object()) {
      auto found = node->find(step.get_ref<const std::string&>());
      if (found == node->end()) return nullptr;
      node = &*found;
    } else if (step.is_number_unsigned() && node->is_array()) {
      const auto index = step.get<std::uint64_t>();
      if (index >= node->size()) return nullptr;
      node = &(*node)[static_cast<std::size_t>(index)];
    } else {
      return nullptr;
    }
  }
  return node->is_null() ? node : nullptr;
}

}  // namespace

bool CallPieces::add(std::int64_t call, std::size_t index, std::size_t units,
                     std::string_view utf8) {
  if (!active_ || call != call_) {
    clear();
    active_ = true;
    call_ = call;
  }
  if (spoiled_) return false;
  const bool next = index == strings_.size();
  if (!next && index + 1 != strings_.size()) {
    spoiled_ = true;
  } else if (utf8.size() > maxBytes_ - bytes_) {
    spoiled_ = true;
    tooLarge_ = true;
  }
  if (spoiled_) {
    strings_.clear();
    strings_.shrink_to_fit();
    bytes_ = 0;
    return false;
  }
  if (next) {
    strings_.push_back({{}, units});
    // Exact for text in ASCII; other text grows from there.
    strings_.back().text.reserve(std::min(units, maxBytes_ - bytes_));
  }
  strings_.back().text.append(utf8);
  bytes_ += utf8.size();
  return true;
}

CallPieces::Outcome CallPieces::place(std::int64_t call, const Json& places, Json& args) {
  Outcome outcome = Outcome::placed;
  if (tooLarge_ && call == call_) {
    outcome = Outcome::tooLarge;
  } else if (!places.is_array() ||
             places.size() != (active_ && call == call_ ? strings_.size() : 0) || spoiled_) {
    outcome = Outcome::unreadable;
  } else {
    // Every place is checked before any string moves, so a refused call leaves `args` as it was.
    std::vector<Json*> slots;
    for (std::size_t i = 0; i < places.size(); ++i) {
      Json* slot = slotAt(args, places[i]);
      const bool whole = strings_[i].units == utf16Units(strings_[i].text);
      if (slot == nullptr || !whole || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
        outcome = Outcome::unreadable;
        break;
      }
      slots.push_back(slot);
    }
    if (outcome == Outcome::placed) {
      for (std::size_t i = 0; i < slots.size(); ++i) *slots[i] = std::move(strings_[i].text);
    }
  }
  clear();
  return outcome;
}

void CallPieces::clear() {
  strings_.clear();
  strings_.shrink_to_fit();
  bytes_ = 0;
  active_ = false;
  spoiled_ = false;
  tooLarge_ = false;
}

std::size_t CallPieces::utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0u) != 0x80u) ++units;  // a sequence's first byte
    if (byte >= 0xF0u) ++units;            // four bytes: a surrogate pair in UTF-16
  }
  return units;
}

}  // namespace tessaline
