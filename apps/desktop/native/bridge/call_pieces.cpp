#include "bridge/call_pieces.hpp"

#include <algorithm>
#include <utility>

#include "base/json_depth.hpp"
#include "base/utf8.hpp"

namespace tessaline {

namespace {

// Where a string goes: the null at `place` inside `args`. A place inside a member the reader
// refused as nested too deeply is `refused`: the string has nowhere to go, and the call is refused
// as that argument when it is read. Neither when the place is not there or holds anything else (a
// place named twice finds the string put there the first time).
struct Slot {
  Json* at = nullptr;
  bool refused = false;
  bool found() const { return at != nullptr || refused; }
};

Slot slotAt(Json& args, const Json& place) {
  if (!place.is_array()) return {};
  Json* node = &args;
  for (const Json& step : place) {
    if (base::isTooDeep(*node)) return {nullptr, true};
    if (step.is_string() && node->is_object()) {
      auto found = node->find(step.get_ref<const std::string&>());
      if (found == node->end()) return {};
      node = &*found;
    } else if (step.is_number_unsigned() && node->is_array()) {
      const auto index = step.get<std::uint64_t>();
      if (index >= node->size()) return {};
      node = &(*node)[static_cast<std::size_t>(index)];
    } else {
      return {};
    }
  }
  if (base::isTooDeep(*node)) return {nullptr, true};
  return {node->is_null() ? node : nullptr, false};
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
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < places.size(); ++i) {
      const Slot slot = slotAt(args, places[i]);
      const bool whole = strings_[i].units == base::countUtf16Units(strings_[i].text);
      const bool twice =
          slot.at != nullptr &&
          std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.at == slot.at; });
      if (!slot.found() || !whole || twice) {
        outcome = Outcome::unreadable;
        break;
      }
      slots.push_back(slot);
    }
    if (outcome == Outcome::placed) {
      for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].at != nullptr) *slots[i].at = std::move(strings_[i].text);
      }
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

}  // namespace tessaline
