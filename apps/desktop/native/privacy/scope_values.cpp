#include "privacy/scope_values.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "base/placeholder_forms.hpp"
#include "base/trim.hpp"
#include "base/utf8.hpp"
#include "privacy/placeholders.hpp"

namespace tessaline {

namespace {

constexpr std::string_view kWhiteOpen = "\u27E6";
constexpr std::string_view kWhiteClose = "\u27E7";

std::uint64_t nextVersion() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

void wipe(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

// A placeholder every occurrence of which is a bracketed piece of the text: it runs from a "["
// to the first "]" after it, and its white form from a "⟦" to the first "⟧" after it.
bool foundByPieces(const std::string& placeholder) {
  if (placeholder.size() < 2 || placeholder.front() != '[' || placeholder.back() != ']')
    return false;
  const std::string_view inner(placeholder.data() + 1, placeholder.size() - 2);
  return inner.find(']') == std::string_view::npos &&
         inner.find(kWhiteClose) == std::string_view::npos;
}

// Calls visit(piece) for every bracketed piece of `text`, white ones given in square brackets.
template <typename Visit>
void eachPiece(std::string_view text, Visit&& visit) {
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    const std::size_t close = text.find(']', at + 1);
    if (close == std::string_view::npos) break;
    visit(text.substr(at, close - at + 1));
  }
  std::string piece;
  for (std::size_t at = text.find(kWhiteOpen); at != std::string_view::npos;
       at = text.find(kWhiteOpen, at + 1)) {
    const std::size_t from = at + kWhiteOpen.size();
    const std::size_t close = text.find(kWhiteClose, from);
    if (close == std::string_view::npos) break;
    piece.assign("[").append(text.substr(from, close - from)).append("]");
    visit(std::string_view(piece));
  }
}

// Replaces every occurrence; true when there was one.
bool replaceFound(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty() || text.find(from) == std::string::npos) return false;
  replaceAll(text, from, to);
  return true;
}

std::string scopeKey(const std::optional<std::string>& workspaceId) {
  return workspaceId ? "w:" + *workspaceId : std::string("g");
}

}  // namespace

ScopeValues::ScopeValues(std::string name, std::vector<MapEntry> entries)
    : version_(nextVersion()), name_(std::move(name)), entries_(std::move(entries)) {
  std::unordered_set<std::string_view> seen;
  known_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Characters, not bytes: a two-letter value in any script is too short to protect usefully.
    std::string value = base::trimmed(entries_[i].original);
    if (base::countCodePoints(value) <= 2) {
      wipe(value);
      continue;
    }
    known_.emplace_back(std::move(value), i);
    if (!seen.insert(known_.back().first).second) {
      wipe(known_.back().first);
      known_.pop_back();
    }
  }
  order_.resize(entries_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return entries_[a].placeholder.size() > entries_[b].placeholder.size();
  });
  for (std::size_t at = 0; at < order_.size(); ++at) {
    const std::string& placeholder = entries_[order_[at]].placeholder;
    if (foundByPieces(placeholder)) {
      byPlaceholder_[placeholder].push_back(at);
    } else {
      always_.push_back(at);
    }
  }
}

ScopeValues::~ScopeValues() {
  for (auto& [value, entry] : known_) wipe(value);
  for (MapEntry& e : entries_) wipe(e.original);
}

Json ScopeValues::knownValues() const {
  Json out = Json::array();
  for (const auto& [value, entry] : known_) {
    out.push_back(Json{{"value", value},
                       {"placeholder", entries_[entry].placeholder},
                       {"category", entries_[entry].category}});
  }
  return out;
}

void ScopeValues::collect(std::string_view text, std::size_t after, std::vector<bool>& due,
                          std::size_t& first) const {
  eachPiece(text, [&](std::string_view piece) {
    const auto it = byPlaceholder_.find(std::string(piece));
    if (it == byPlaceholder_.end()) return;
    for (const std::size_t at : it->second) {
      if (at <= after && after != SIZE_MAX) continue;
      due[at] = true;
      first = std::min(first, at);
    }
  });
}

std::string ScopeValues::restore(std::string text) const {
  // Which entries still have to be looked at, by position in the restore order. An entry is
  // due when its placeholder is in the text; putting an original back can bring a later
  // entry's placeholder into being, so the text is looked through again after each change.
  std::vector<bool> due(order_.size(), false);
  std::size_t first = SIZE_MAX;
  for (const std::size_t at : always_) {
    due[at] = true;
    first = std::min(first, at);
  }
  collect(text, SIZE_MAX, due, first);
  for (std::size_t at = first; at < order_.size(); ++at) {
    if (!due[at]) continue;
    const MapEntry& entry = entries_[order_[at]];
    bool changed = replaceFound(text, entry.placeholder, entry.original);
    // The same placeholder between white square brackets, as some models write it.
    if (entry.placeholder.size() >= 2) {
      std::string white(kWhiteOpen);
      white.append(entry.placeholder, 1, entry.placeholder.size() - 2).append(kWhiteClose);
      changed = replaceFound(text, white, entry.original) || changed;
    }
    if (changed) {
      std::size_t ignored = SIZE_MAX;
      collect(text, at, due, ignored);
    }
  }
  return text;
}

std::string ScopeValues::restoreAltered(std::string text) const {
  const auto stored = [&](std::string_view p) {
    return byPlaceholder_.find(std::string(p)) != byPlaceholder_.end();
  };
  std::string out;
  std::size_t at = 0;
  for (const auto& f : base::findPlaceholders(text, stored)) {
    if (f.form != base::PlaceholderForm::altered) continue;
    out.append(text, at, f.begin - at);
    out += entries_[order_[byPlaceholder_.at(f.placeholder).front()]].original;
    at = f.end;
  }
  if (at == 0) return text;
  out.append(text, at, std::string::npos);
  return out;
}

std::shared_ptr<const ScopeValues> KeptValues::of(sqlite3* db, const VaultKey& key,
                                                  const std::optional<std::string>& workspaceId) {
  const std::string name = scopeKey(workspaceId);
  auto& kept = byScope_[name];
  if (!kept)
    kept = std::make_shared<const ScopeValues>(name, scopeMapEntries(db, key, workspaceId));
  return kept;
}

void KeptValues::forget(const std::optional<std::string>& workspaceId) {
  byScope_.erase(scopeKey(workspaceId));
}

}  // namespace tessaline
