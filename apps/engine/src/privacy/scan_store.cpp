#include "privacy/scan_store.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "base/utf8.hpp"
#include "privacy/gazetteer.hpp"

namespace engine::privacy {
namespace {

constexpr std::size_t kEvictedRemembered = 16384;

struct Record {
  std::size_t start;
  std::size_t end;
  std::string_view category;  // constants of the scanner (Finding)
  std::string placeholder;
  double confidence;
  std::string_view detector;
  bool review;
};

// The text a scan works on: refused past kMaxTextBytes, broken UTF-8 repaired into `storage`.
std::string_view scannableText(std::string_view raw, std::string& storage) {
  if (raw.size() > kMaxTextBytes)
    throw MethodError("The text is larger than 64 MiB. Split it into smaller parts.");
  return tessaline::base::validUtf8(raw, storage);
}

std::string placeholderFor(std::string_view label, std::size_t counter) {
  // counter counts from 0; past 999 a second label part keeps the three-digit number.
  const std::size_t block = counter / 999;
  const std::size_t number = counter % 999 + 1;
  std::string p = "[";
  p += label;
  if (block > 0) {
    p += '_';
    p += std::to_string(block + 1);
  }
  p += '_';
  p += static_cast<char>('0' + number / 100);
  p += static_cast<char>('0' + number / 10 % 10);
  p += static_cast<char>('0' + number % 10);
  p += ']';
  return p;
}

// Every placeholder-shaped token in a text, with its span. "⟦LABEL_001⟧" counts as "[LABEL_001]"
// when `white` is set.
template <typename F>
void eachPlaceholder(std::string_view text, bool white, F&& visit) {
  static constexpr std::string_view openWhite = "\xE2\x9F\xA6";   // ⟦
  static constexpr std::string_view closeWhite = "\xE2\x9F\xA7";  // ⟧
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t square = text.find('[', pos);
    const std::size_t whiteAt = white ? text.find(openWhite, pos) : std::string_view::npos;
    if (square == std::string_view::npos && whiteAt == std::string_view::npos) return;
    if (whiteAt < square) {
      const std::size_t close = text.find(closeWhite, whiteAt + 3);
      if (close != std::string_view::npos && close - whiteAt <= 80) {
        const std::string token =
            "[" + std::string(text.substr(whiteAt + 3, close - whiteAt - 3)) + "]";
        if (isPlaceholder(token)) {
          visit(whiteAt, close + 3, token);
          pos = close + 3;
          continue;
        }
      }
      pos = whiteAt + 3;
      continue;
    }
    const std::size_t close = text.find(']', square + 1);
    if (close == std::string_view::npos) {
      if (whiteAt == std::string_view::npos) return;
      pos = square + 1;
      continue;
    }
    const std::string_view token = text.substr(square, close - square + 1);
    if (close - square <= 80 && isPlaceholder(token)) {
      visit(square, close + 1, std::string(token));
      pos = close + 1;
    } else {
      pos = square + 1;
    }
  }
}

}  // namespace

struct ScanStore::Scan {
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> byPlaceholder;  // -> index in entries
  std::unordered_map<std::string, std::string> byOriginal;     // original -> placeholder
  std::unordered_map<std::string_view, std::size_t> counters;  // label (a constant) -> given out
  std::unordered_set<std::string> reserved;                    // literal placeholders in inputs
  std::set<std::string> kept;
  std::vector<Record> records;
  std::string sanitised;
  std::size_t inputHash = 0;
  std::size_t inputSize = 0;
  ScanOptions options;
  Json details;
  std::size_t bytes = 0;
  std::uint64_t lastUse = 0;
};

struct ScanStore::Pass {
  std::string sanitised;
  std::vector<Record> records;
};

ScanStore::ScanStore() : ScanStore(Limits{}) {}
ScanStore::ScanStore(Limits limits) : limits_(limits) {}
ScanStore::~ScanStore() = default;

ScanStore& ScanStore::shared() {
  static ScanStore store;
  return store;
}

std::string ScanStore::newScanId() {
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    for (auto& b : bytes) b = static_cast<unsigned char>(++clock_ * 131u);
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string id = "scan-";
  for (const unsigned char b : bytes) {
    id += hex[b >> 4];
    id += hex[b & 15];
  }
  return id;
}

ScanStore::Scan& ScanStore::find(const std::string& scanId) {
  const auto it = scans_.find(scanId);
  if (it == scans_.end()) {
    if (evicted_.count(scanId))
      throw MethodError("The scan \"" + scanId +
                        "\" was closed to make room for newer scans. Scan the text again.");
    throw MethodError("No scan with the id \"" + scanId +
                      "\" is open in the local engine. Scan the text again.");
  }
  it->second->lastUse = ++clock_;
  return *it->second;
}

const ScanStore::Scan& ScanStore::find(const std::string& scanId) const {
  return const_cast<ScanStore*>(this)->find(scanId);
}

ScanStore::Pass ScanStore::runPass(Scan& scan, std::string_view text, const ScanOptions& options) {
  // Placeholders already in the text stay as they are; unknown ones are never given out anew.
  std::vector<Span> protect;
  eachPlaceholder(text, false, [&](std::size_t s, std::size_t e, const std::string& token) {
    protect.push_back(Span{s, e});
    if (!scan.byPlaceholder.count(token)) scan.reserved.insert(token);
  });
  const std::vector<Finding> findings = findSensitive(text, options, protect);
  const bool strict = options.mode == Mode::highSecurity || options.mode == Mode::enterprise;
  Pass pass;
  pass.sanitised.reserve(text.size());
  pass.records.reserve(findings.size());
  // Room for every finding being new: growing would move every entry and rehash both maps.
  scan.entries.reserve(scan.entries.size() + findings.size());
  scan.byOriginal.reserve(scan.byOriginal.size() + findings.size());
  scan.byPlaceholder.reserve(scan.byPlaceholder.size() + findings.size());
  std::size_t at = 0;
  for (const auto& f : findings) {
    const auto [known, added] =
        scan.byOriginal.try_emplace(std::string(text.substr(f.start, f.end - f.start)));
    if (added) {
      const std::string& original = known->first;
      const std::string_view label = placeholderLabel(f.category);
      std::size_t& counter = scan.counters[label];
      std::string placeholder;
      do {
        placeholder = placeholderFor(label, counter++);
      } while ((!scan.reserved.empty() && scan.reserved.count(placeholder)) ||
               scan.byPlaceholder.count(placeholder));
      scan.byPlaceholder.emplace(placeholder, scan.entries.size());
      scan.bytes += 2 * (original.size() + placeholder.size()) + 96;
      scan.entries.push_back(Entry{placeholder, original, std::string(f.category)});
      known->second = std::move(placeholder);
    }
    const std::string& placeholder = known->second;
    pass.sanitised.append(text.substr(at, f.start - at));
    pass.sanitised += placeholder;
    at = f.end;
    const bool review = strict && (f.uncertain || f.confidence < 0.8);
    pass.records.push_back(
        Record{f.start, f.end, f.category, placeholder, f.confidence, f.detector, review});
  }
  pass.sanitised.append(text.substr(at));
  return pass;
}

Json ScanStore::result(const Scan& scan, const std::string& scanId,
                       const std::vector<std::string>& notes) const {
  Json redactions = Json::array();
  Json review = Json::array();
  redactions.get_ref<Json::array_t&>().reserve(scan.records.size());
  // Counted by category first: the result's objects keep their keys in a list.
  std::vector<std::pair<std::string_view, std::size_t>> counted;
  for (const auto& r : scan.records) {
    const bool kept = !scan.kept.empty() && scan.kept.count(r.placeholder) > 0;
    const char* disposition = kept ? "keepInClear" : r.review ? "needsReview" : "autoRedact";
    // Fields appended in order without the key lookups of operator[]: the keys are all new.
    Json::object_t fields;
    auto& list = static_cast<Json::object_t::Container&>(fields);
    list.reserve(7);
    list.emplace_back("start", r.start);
    list.emplace_back("end", r.end);
    list.emplace_back("category", r.category);
    list.emplace_back("placeholder", r.placeholder);
    list.emplace_back("confidence", std::round(r.confidence * 100) / 100);
    list.emplace_back("detector", r.detector);
    list.emplace_back("disposition", disposition);
    Json j(std::move(fields));
    if (r.review && !kept) review.push_back(j);
    const auto c = std::find_if(counted.begin(), counted.end(),
                                [&](const auto& e) { return e.first == r.category; });
    if (c == counted.end())
      counted.emplace_back(r.category, 1);
    else
      ++c->second;
    redactions.push_back(std::move(j));
  }
  Json counts = Json::object();
  for (const auto& [category, n] : counted) counts[std::string(category)] = n;
  Json degraded = Json::array();
  for (const auto& n : notes) degraded.push_back(n);
  if (scan.options.mode != Mode::fast && !Gazetteer::shared().loaded())
    degraded.push_back(
        "People, organisations and places could not be checked: this engine was built without "
        "its name lists.");
  Json out = Json::object();
  // Reserved, as for each redaction: growing would copy every redaction made so far.
  out.get_ref<Json::object_t&>().reserve(7);
  out["scanId"] = scanId;
  out["sanitisedText"] = scan.sanitised;
  out["redactions"] = std::move(redactions);
  out["needsReview"] = std::move(review);
  out["countsByCategory"] = std::move(counts);
  Json detectors = Json::array();
  for (auto& d : detectorsUsed(scan.options.mode, !scan.options.protectedTerms.empty()))
    detectors.push_back(std::move(d));
  out["routing"] = Json{{"mode", std::string(modeName(scan.options.mode))},
                        {"detectorsUsed", std::move(detectors)}};
  out["degraded"] = std::move(degraded);
  return out;
}

std::vector<std::string> ScanStore::makeRoom(const std::string& keep) {
  std::vector<std::string> notes;
  std::size_t closed = 0;
  while (scans_.size() > 1 && (scans_.size() > limits_.maxScans || bytes_ > limits_.maxBytes)) {
    auto oldest = scans_.end();
    for (auto it = scans_.begin(); it != scans_.end(); ++it) {
      if (it->first == keep) continue;
      if (oldest == scans_.end() || it->second->lastUse < oldest->second->lastUse) oldest = it;
    }
    if (oldest == scans_.end()) break;
    bytes_ -= oldest->second->bytes;
    evicted_.insert(oldest->first);
    evictedOrder_.push_back(oldest->first);
    if (evictedOrder_.size() > kEvictedRemembered) {
      evicted_.erase(evictedOrder_.front());
      evictedOrder_.pop_front();
    }
    scans_.erase(oldest);
    ++closed;
  }
  if (closed > 0)
    notes.push_back(std::to_string(closed) +
                    (closed == 1 ? " older scan was" : " older scans were") +
                    " closed to make room; close scans when you are done with them.");
  return notes;
}

Json ScanStore::scan(std::string_view raw, const ScanOptions& options, Json details) {
  std::string repaired;
  const std::string_view text = scannableText(raw, repaired);
  auto scan = std::make_unique<Scan>();
  scan->options = options;
  scan->details = std::move(details);
  Pass pass = runPass(*scan, text, options);
  scan->sanitised = std::move(pass.sanitised);
  scan->records = std::move(pass.records);
  scan->inputHash = std::hash<std::string_view>{}(text);
  scan->inputSize = text.size();
  scan->bytes += scan->sanitised.size() + scan->records.size() * sizeof(Record) + 512;
  std::lock_guard lock(mutex_);
  std::string id = newScanId();
  while (scans_.count(id)) id = newScanId();
  scan->lastUse = ++clock_;
  bytes_ += scan->bytes;
  Scan& stored = *scan;
  scans_.emplace(id, std::move(scan));
  const auto notes = makeRoom(id);
  return result(stored, id, notes);
}

Json ScanStore::scanInto(const std::string& scanId, std::string_view raw,
                         const ScanOptions& options) {
  std::string repaired;
  const std::string_view text = scannableText(raw, repaired);
  std::lock_guard lock(mutex_);
  Scan& scan = find(scanId);
  Pass pass = runPass(scan, text, options);
  // Earlier findings whose placeholders survive stay part of the scan's account.
  std::unordered_set<std::string> present;
  eachPlaceholder(pass.sanitised, false,
                  [&](std::size_t, std::size_t, const std::string& t) { present.insert(t); });
  std::vector<Record> records;
  std::unordered_set<std::string> newOnes;
  for (const auto& r : pass.records) newOnes.insert(r.placeholder);
  for (auto& r : scan.records)
    if (present.count(r.placeholder) && !newOnes.count(r.placeholder)) records.push_back(r);
  for (auto& r : pass.records) records.push_back(std::move(r));
  const std::size_t before = scan.sanitised.size() + scan.records.size() * sizeof(Record);
  scan.records = std::move(records);
  scan.sanitised = std::move(pass.sanitised);
  scan.options = options;
  scan.inputHash = std::hash<std::string_view>{}(text);
  scan.inputSize = text.size();
  const std::size_t after = scan.sanitised.size() + scan.records.size() * sizeof(Record);
  bytes_ = bytes_ - std::min(bytes_, before) + after;
  scan.bytes = scan.bytes - std::min(scan.bytes, before) + after;
  const auto notes = makeRoom(scanId);
  return result(scan, scanId, notes);
}

Json ScanStore::rescan(const std::string& scanId, const ScanOptions& options) {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = find(scanId).sanitised;
  }
  return scanInto(scanId, text, options);
}

void ScanStore::keepInClear(const std::string& scanId,
                            const std::vector<std::string>& placeholders) {
  std::lock_guard lock(mutex_);
  Scan& scan = find(scanId);
  for (const auto& p : placeholders)
    if (!scan.byPlaceholder.count(p))
      throw MethodError("The scan \"" + scanId + "\" has no placeholder " + p + ".");
  for (const auto& p : placeholders) scan.kept.insert(p);
}

std::string ScanStore::sanitise(const std::string& scanId, std::string_view raw) {
  std::string repaired;
  const std::string_view text = scannableText(raw, repaired);
  std::lock_guard lock(mutex_);
  Scan& scan = find(scanId);
  std::string outbound;
  if (text.size() == scan.inputSize && std::hash<std::string_view>{}(text) == scan.inputHash) {
    outbound = scan.sanitised;
  } else {
    outbound = runPass(scan, text, scan.options).sanitised;
  }
  if (scan.kept.empty()) return outbound;
  std::string out;
  out.reserve(outbound.size());
  std::size_t at = 0;
  eachPlaceholder(outbound, false, [&](std::size_t s, std::size_t e, const std::string& token) {
    if (!scan.kept.count(token)) return;
    out.append(outbound, at, s - at);
    out += scan.entries[scan.byPlaceholder.at(token)].original;
    at = e;
  });
  out.append(outbound, at, std::string::npos);
  return out;
}

std::string ScanStore::restore(const std::string& scanId, std::string_view raw) const {
  std::string repaired;
  const std::string_view text = tessaline::base::validUtf8(raw, repaired);
  std::lock_guard lock(mutex_);
  const Scan& scan = find(scanId);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  eachPlaceholder(text, true, [&](std::size_t s, std::size_t e, const std::string& token) {
    const auto it = scan.byPlaceholder.find(token);
    if (it == scan.byPlaceholder.end()) return;
    out.append(text, at, s - at);
    out += scan.entries[it->second].original;
    at = e;
  });
  out.append(text, at, std::string::npos);
  return out;
}

void ScanStore::close(const std::string& scanId) {
  std::lock_guard lock(mutex_);
  find(scanId);
  const auto it = scans_.find(scanId);
  bytes_ -= std::min(bytes_, it->second->bytes);
  scans_.erase(it);
}

bool ScanStore::contains(const std::string& scanId) const {
  std::lock_guard lock(mutex_);
  return scans_.count(scanId) > 0;
}

std::vector<ScanStore::Entry> ScanStore::entries(const std::string& scanId) const {
  std::lock_guard lock(mutex_);
  const Scan& scan = find(scanId);
  std::unordered_set<std::string> present;
  eachPlaceholder(scan.sanitised, false,
                  [&](std::size_t, std::size_t, const std::string& t) { present.insert(t); });
  std::vector<Entry> out;
  for (const auto& e : scan.entries)
    if (present.count(e.placeholder)) out.push_back(e);
  return out;
}

std::string ScanStore::sanitisedText(const std::string& scanId) const {
  std::lock_guard lock(mutex_);
  return find(scanId).sanitised;
}

ScanOptions ScanStore::options(const std::string& scanId) const {
  std::lock_guard lock(mutex_);
  return find(scanId).options;
}

void ScanStore::setDetails(const std::string& scanId, Json details) {
  std::lock_guard lock(mutex_);
  find(scanId).details = std::move(details);
}

Json ScanStore::details(const std::string& scanId) const {
  std::lock_guard lock(mutex_);
  return find(scanId).details;
}

std::size_t ScanStore::openScans() const {
  std::lock_guard lock(mutex_);
  return scans_.size();
}

}  // namespace engine::privacy
