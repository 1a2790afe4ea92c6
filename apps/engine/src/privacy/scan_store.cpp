#include "privacy/scan_store.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_set>

#include "base/placeholder_forms.hpp"
#include "base/quoted_prefix.hpp"
#include "base/utf8.hpp"
#include "privacy/entity_recogniser.hpp"
#include "privacy/gazetteer.hpp"
#include "protocol/dispatcher.hpp"
#include "protocol/json_out.hpp"

namespace engine::privacy {
namespace {

constexpr std::size_t kEvictedRemembered = 16384;

// Bytes that never move once stored: a scan's originals and placeholders, which its records and
// replies still being written point into.
class TextArena {
 public:
  // Before the first add: about `bytes` will be added. A short text's scan then takes a block of
  // that size instead of a full one (allocating and freeing a full block per scan cost more than
  // the rest of the store's work on it).
  void expect(std::size_t bytes) {
    if (blocks_.empty()) open(std::clamp(bytes, kFirstBlockBytes, kBlockBytes));
  }

  std::string_view add(std::string_view text) {
    if (text.size() > room_) open(std::max(text.size(), kBlockBytes));
    char* at = next_;
    std::copy(text.begin(), text.end(), at);
    next_ += text.size();
    room_ -= text.size();
    return {at, text.size()};
  }

 private:
  void open(std::size_t size) {
    // Not zeroed: every byte handed out is written first, and zeroing a block cost more than
    // scanning a short text.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    room_ = size;
  }

  static constexpr std::size_t kFirstBlockBytes = 1024;
  static constexpr std::size_t kBlockBytes = std::size_t{256} * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
};

// One finding of a scan as the reply gives it (a PackedFinding with its placeholder).
struct Record {
  std::uint32_t start;  // texts are at most kMaxTextBytes
  std::uint32_t end;
  const char* placeholder;  // placeholderSize bytes in the scan's arena
  std::int16_t confidence;  // in hundredths, as the reply rounds it
  std::uint8_t placeholderSize;
  std::uint8_t category;  // findingName
  std::uint8_t detector;  // findingName
  bool review;

  std::string_view placeholderText() const { return {placeholder, placeholderSize}; }
};

// One placeholder given out by a scan.
struct Held {
  std::string_view placeholder;  // in the scan's arena
  std::string_view original;     // in the scan's arena
  std::uint8_t category;         // findingName
};

// Entry numbers by one key of the entries (original or placeholder): open addressing over 32-bit
// numbers, a few bytes per entry where a map of strings took over a hundred.
class EntryIndex {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  explicit EntryIndex(std::string_view Held::*key) : key_(key) {}

  static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

  std::uint32_t find(const std::vector<Held>& held, std::string_view key) const {
    return find(held, key, hashOf(key));
  }
  // `hash` is hashOf(key), for a caller that needs it again for add.
  std::uint32_t find(const std::vector<Held>& held, std::string_view key, std::size_t hash) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint32_t slot = slots_[i];
      if (slot == 0) return kNone;
      if (held[slot - 1].*key_ == key) return slot - 1;
    }
  }

  // `entry` must not be in the index yet; `hash` is hashOf of its key.
  void add(const std::vector<Held>& held, std::uint32_t entry, std::size_t hash) {
    if ((size_ + 1) * 2 > slots_.size()) grow(held, std::max<std::size_t>(slots_.size() * 2, 128));
    place(entry, hash);
    ++size_;
  }

  void reserve(const std::vector<Held>& held, std::size_t entries) {
    std::size_t size = std::max<std::size_t>(slots_.size(), 64);
    while (entries * 2 > size) size *= 2;
    if (size > slots_.size()) grow(held, size);
  }

 private:
  void place(std::uint32_t entry, std::size_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = entry + 1;
  }

  void grow(const std::vector<Held>& held, std::size_t size) {
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(size, 0);
    for (const std::uint32_t slot : old)
      if (slot != 0) place(slot - 1, hashOf(held[slot - 1].*key_));
  }

  std::string_view Held::*key_;
  std::vector<std::uint32_t> slots_;  // entry + 1; 0 is free
  std::size_t size_ = 0;
};

// The confidence as the reply writes it: hundredths, read as a JSON number ("0.96", "1.0");
// empty for a value outside 0..1.
std::string_view confidenceText(std::int16_t hundredths) {
  static const std::array<std::string, 101> common = [] {
    std::array<std::string, 101> text;
    for (std::size_t k = 0; k < text.size(); ++k)
      text[k] = serialiseReply(Json(static_cast<double>(k) / 100));
    return text;
  }();
  if (hundredths < 0 || static_cast<std::size_t>(hundredths) >= common.size()) return {};
  return common[static_cast<std::size_t>(hundredths)];
}

// Printable ASCII other than '"' and '\\': written inside quotes as it is.
bool plainAscii(std::string_view text) {
  static constexpr auto plain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x7F; ++c) t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return t;
  }();
  for (const char c : text)
    if (!plain[static_cast<unsigned char>(c)]) return false;
  return true;
}

// Whether a finding name (category or detector) is plain ASCII, found out once per name: names
// never change once given a number.
bool plainName(std::uint8_t index) {
  static std::array<std::atomic<std::uint8_t>, 256> known{};  // 0 not yet, 1 plain, 2 not
  std::uint8_t k = known[index].load(std::memory_order_relaxed);
  if (k == 0) {
    k = plainAscii(findingName(index)) ? 1 : 2;
    known[index].store(k, std::memory_order_relaxed);
  }
  return k == 1;
}

// `disposition` is one of the engine's own words ("autoRedact", ...).
void writeRedaction(JsonOut& out, const Record& r, std::string_view disposition) {
  const std::string_view category = findingName(r.category);
  const std::string_view placeholder = r.placeholderText();
  const std::string_view confidence = confidenceText(r.confidence);
  const std::string_view detector = findingName(r.detector);
  // Names, placeholders and dispositions are the engine's own ASCII: the whole redaction is put
  // together here and handed over at once, instead of in thirteen pieces.
  std::array<char, 512> text;
  if (!confidence.empty() &&
      category.size() + placeholder.size() + detector.size() + disposition.size() < 300 &&
      plainName(r.category) && plainName(r.detector) && plainAscii(placeholder)) {
    char* at = text.data();
    const auto put = [&](std::string_view piece) {
      std::memcpy(at, piece.data(), piece.size());
      at += piece.size();
    };
    const auto putWord = [&]<std::size_t N>(const char(&word)[N]) {
      std::memcpy(at, word, N - 1);
      at += N - 1;
    };
    putWord("{\"start\":");
    at = std::to_chars(at, at + 10, r.start).ptr;
    putWord(",\"end\":");
    at = std::to_chars(at, at + 10, r.end).ptr;
    putWord(",\"category\":\"");
    put(category);
    putWord("\",\"placeholder\":\"");
    put(placeholder);
    putWord("\",\"confidence\":");
    put(confidence);
    putWord(",\"detector\":\"");
    put(detector);
    putWord("\",\"disposition\":\"");
    put(disposition);
    putWord("\"}");
    out.raw(std::string_view(text.data(), static_cast<std::size_t>(at - text.data())));
    return;
  }
  out.raw("{\"start\":");
  out.number(r.start);
  out.raw(",\"end\":");
  out.number(r.end);
  out.raw(",\"category\":");
  out.string(category);
  out.raw(",\"placeholder\":");
  out.string(placeholder);
  out.raw(",\"confidence\":");
  if (confidence.empty()) {
    out.value(Json(static_cast<double>(r.confidence) / 100));
  } else {
    out.raw(confidence);
  }
  out.raw(",\"detector\":");
  out.string(detector);
  out.raw(",\"disposition\":");
  out.string(disposition);
  out.raw("}");
}

// A ScanResult's "routing" member as JSON text, made once for each mode and use of hidden words.
const std::string& routingText(Mode mode, bool withProtectedTerms) {
  static const auto texts = [] {
    constexpr Mode modes[] = {Mode::fast, Mode::standard, Mode::highSecurity, Mode::enterprise};
    std::array<std::string, std::size(modes) * 2> made;
    for (std::size_t m = 0; m < std::size(modes); ++m)
      for (const bool terms : {false, true}) {
        Json detectors = Json::array();
        for (auto& d : detectorsUsed(modes[m], terms)) detectors.push_back(std::move(d));
        made[m * 2 + (terms ? 1 : 0)] = serialiseReply(Json{
            {"mode", std::string(modeName(modes[m]))}, {"detectorsUsed", std::move(detectors)}});
      }
    return made;
  }();
  return texts[static_cast<std::size_t>(mode) * 2 + (withProtectedTerms ? 1 : 0)];
}

// The text a scan works on: refused past kMaxTextBytes, broken UTF-8 repaired into `storage`.
std::string_view scannableText(std::string_view raw, std::string& storage) {
  if (raw.size() > kMaxTextBytes)
    throw MethodError("The text is larger than 64 MiB. Split it into smaller parts.");
  return tessaline::base::validUtf8(raw, storage);
}

// Writes the placeholder into `p` (its room is kept from one placeholder to the next).
void placeholderFor(std::string_view label, std::size_t counter, std::string& p) {
  // counter counts from 0; past 999 a second label part keeps the three-digit number.
  const std::size_t block = counter / 999;
  const std::size_t number = counter % 999 + 1;
  p = "[";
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
}

// Every placeholder-shaped token in a text, with its span. "⟦LABEL_001⟧" counts as "[LABEL_001]"
// when `white` is set.
template <typename F>
void eachPlaceholder(std::string_view text, bool white, F&& visit) {
  tessaline::base::eachWrittenPlaceholder(
      text, white,
      [&](std::size_t begin, std::size_t end, const std::string& token,
          tessaline::base::PlaceholderForm) { visit(begin, end, token); });
}

}  // namespace

// A scan's latest text and findings, which its ScanResult is written from. Shared with replies
// still being written, so closing or rescanning the scan meanwhile takes nothing from under
// them; replaced whole, never changed.
struct ScanStore::Pass {
  std::string sanitised;
  std::vector<Record> records;
  std::shared_ptr<const TextArena> arena;  // what the records point into
};

struct ScanStore::Scan {
  std::shared_ptr<TextArena> arena = std::make_shared<TextArena>();
  std::vector<Held> entries;
  EntryIndex byOriginal{&Held::original};
  EntryIndex byPlaceholder{&Held::placeholder};
  std::unordered_map<std::string_view, std::size_t> counters;  // label (a constant) -> given out
  std::unordered_set<std::string> reserved;                    // literal placeholders in inputs
  std::set<std::string> kept;
  std::shared_ptr<const Pass> latest = std::make_shared<const Pass>();
  std::size_t inputHash = 0;
  std::size_t inputSize = 0;
  ScanOptions options;
  Json details;
  std::size_t bytes = 0;
  std::uint64_t lastUse = 0;

  std::uint32_t entryOf(std::string_view placeholder) const {
    return byPlaceholder.find(entries, placeholder);
  }
};

ScanStore::ScanStore() : ScanStore(Limits{}) {}
ScanStore::ScanStore(Limits limits) : limits_(limits) {}
ScanStore::~ScanStore() = default;

ScanStore& ScanStore::shared() {
  static ScanStore store;
  return store;
}

std::string ScanStore::newScanId() {
  // Random bytes are drawn for 32 ids at once: each draw takes the generator's lock and costs
  // more than the rest of the id.
  unsigned char bytes[12];
  if (randomUsed_ + sizeof bytes > randomPool_.size()) {
    if (RAND_bytes(randomPool_.data(), static_cast<int>(randomPool_.size())) != 1) {
      for (auto& b : randomPool_) b = static_cast<unsigned char>(++clock_ * 131u);
    }
    randomUsed_ = 0;
  }
  std::copy_n(randomPool_.data() + randomUsed_, sizeof bytes, bytes);
  // Bytes handed out are not kept.
  std::fill_n(randomPool_.data() + randomUsed_, sizeof bytes, 0);
  randomUsed_ += sizeof bytes;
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
      throw MethodError("The scan " + tessaline::base::quotedPrefix(scanId) +
                        " was closed to make room for newer scans. Scan the text again.");
    throw MethodError("No scan with the id " + tessaline::base::quotedPrefix(scanId) +
                      " is open in the local engine. Scan the text again.");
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
    if (scan.entryOf(token) == EntryIndex::kNone) scan.reserved.insert(token);
  });
  std::vector<SameAs> sameAs;
  const std::vector<PackedFinding> findings = findSensitivePacked(text, options, protect, &sameAs);
  // Values already hidden in the scope's documents keep the placeholders those documents use.
  const KnownValueSet* known = options.knownValues.get();
  const std::uint8_t knownDetector = findingNameIndex(kKnownValueDetector);
  std::size_t nextLink = 0;
  const bool strict = options.mode == Mode::highSecurity || options.mode == Mode::enterprise;
  Pass pass;
  pass.arena = scan.arena;
  pass.sanitised.reserve(text.size());
  pass.records.reserve(findings.size());
  // Room for every finding being new (untouched room costs no memory): growing would hold the
  // old and the new entries at once.
  scan.entries.reserve(scan.entries.size() + findings.size());
  // Each category's label and counter, looked up on its first new value in this pass.
  struct Numbering {
    std::string_view label;
    std::size_t* counter = nullptr;
  };
  std::array<Numbering, 256> numbering{};
  // Every finding new, with a placeholder of up to 32 bytes: a short text's arena in one block.
  std::size_t arenaBytes = 0;
  for (const auto& f : findings) arenaBytes += f.end - f.start + 32;
  scan.arena->expect(arenaBytes);
  std::string made;
  // A new placeholder of the category's label for `original`.
  const auto giveOut = [&](std::string_view original, std::size_t originalHash,
                           std::uint8_t category) {
    Numbering& n = numbering[category];
    if (n.counter == nullptr) {
      n.label = placeholderLabel(findingName(category));
      n.counter = &scan.counters[n.label];  // a map's values stay where they are
    }
    std::size_t& counter = *n.counter;
    std::size_t madeHash = 0;
    do {
      placeholderFor(n.label, counter++, made);
      madeHash = EntryIndex::hashOf(made);
    } while ((!scan.reserved.empty() && scan.reserved.count(made)) ||
             scan.byPlaceholder.find(scan.entries, made, madeHash) != EntryIndex::kNone);
    const auto entry = static_cast<std::uint32_t>(scan.entries.size());
    scan.entries.push_back(Held{scan.arena->add(made), scan.arena->add(original), category});
    scan.byOriginal.add(scan.entries, entry, originalHash);
    scan.byPlaceholder.add(scan.entries, entry, madeHash);
    scan.bytes += original.size() + made.size() + sizeof(Held) + 16;
    return entry;
  };
  std::size_t at = 0;
  for (const auto& f : findings) {
    const std::string_view original = text.substr(f.start, f.end - f.start);
    const std::size_t originalHash = EntryIndex::hashOf(original);
    std::uint32_t entry = scan.byOriginal.find(scan.entries, original, originalHash);
    while (nextLink < sameAs.size() && sameAs[nextLink].start < f.start) ++nextLink;
    if (entry == EntryIndex::kNone && nextLink < sameAs.size() &&
        sameAs[nextLink].start == f.start) {
      // Another mention of a value found elsewhere in the text: its placeholder, given out
      // here if that value comes later.
      const std::string_view canonical = sameAs[nextLink].canonical;
      entry = scan.byOriginal.find(scan.entries, canonical);
      if (entry == EntryIndex::kNone)
        entry = giveOut(canonical, EntryIndex::hashOf(canonical), f.category);
    }
    if (entry == EntryIndex::kNone && f.detector == knownDetector) {
      std::string lower(original);
      for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      const KnownValue* value = known == nullptr ? nullptr : known->firstLowered(lower);
      if (value != nullptr) {
        const std::string_view placeholder = value->placeholder;
        entry = scan.byPlaceholder.find(scan.entries, placeholder);
        if (entry == EntryIndex::kNone) {
          entry = static_cast<std::uint32_t>(scan.entries.size());
          scan.entries.push_back(
              Held{scan.arena->add(placeholder), scan.arena->add(original), f.category});
          scan.byOriginal.add(scan.entries, entry, originalHash);
          scan.byPlaceholder.add(scan.entries, entry, EntryIndex::hashOf(placeholder));
          scan.bytes += original.size() + placeholder.size() + sizeof(Held) + 16;
        }
      }
    }
    if (entry == EntryIndex::kNone) entry = giveOut(original, originalHash, f.category);
    const std::string_view placeholder = scan.entries[entry].placeholder;
    pass.sanitised.append(text.substr(at, f.start - at));
    pass.sanitised += placeholder;
    at = f.end;
    pass.records.push_back(Record{f.start, f.end, placeholder.data(), f.hundredths,
                                  static_cast<std::uint8_t>(placeholder.size()), f.category,
                                  f.detector, strict && f.doubtful});
  }
  pass.sanitised.append(text.substr(at));
  detail::entitiesChecked(pass.sanitised, options.mode);
  return pass;
}

Result ScanStore::result(const Scan& scan, const std::string& scanId,
                         const std::vector<std::string>& notes) const {
  std::vector<std::string> degraded = notes;
  if (scan.options.mode != Mode::fast && !Gazetteer::shared().loaded())
    degraded.push_back(
        "People, organisations and places could not be checked: this engine was built without "
        "its name lists.");
  if (const auto note = detail::entityRecogniserNote(scan.options.mode)) degraded.push_back(*note);
  // Written, not built: the redactions of a dense text are ten times its size as JSON.
  return Result::written([pass = scan.latest, kept = scan.kept, scanId,
                          routing =
                              &routingText(scan.options.mode, !scan.options.protectedTerms.empty()),
                          degraded = std::move(degraded)](JsonOut& out) {
    const auto isKept = [&](const Record& r) {
      return !kept.empty() && kept.count(std::string(r.placeholderText())) > 0;
    };
    out.raw("{\"scanId\":");
    out.string(scanId);
    out.raw(",\"sanitisedText\":");
    out.string(pass->sanitised);
    out.raw(",\"redactions\":[");
    // Counted by category in the order categories first appear.
    std::vector<std::pair<std::uint8_t, std::size_t>> counted;
    bool first = true;
    for (const auto& r : pass->records) {
      const bool keptInClear = isKept(r);
      if (!first) out.raw(",");
      first = false;
      writeRedaction(out, r, keptInClear ? "keepInClear" : r.review ? "needsReview" : "autoRedact");
      const auto c = std::find_if(counted.begin(), counted.end(),
                                  [&](const auto& e) { return e.first == r.category; });
      if (c == counted.end())
        counted.emplace_back(r.category, 1);
      else
        ++c->second;
    }
    out.raw("],\"needsReview\":[");
    first = true;
    for (const auto& r : pass->records) {
      if (!r.review || isKept(r)) continue;
      if (!first) out.raw(",");
      first = false;
      writeRedaction(out, r, "needsReview");
    }
    // The members below as their trees would serialise: no spaces, members in insertion order.
    out.raw("],\"countsByCategory\":{");
    first = true;
    for (const auto& [category, n] : counted) {
      if (!first) out.raw(",");
      first = false;
      out.string(findingName(category));
      out.raw(":");
      out.number(n);
    }
    out.raw("},\"routing\":");
    out.raw(*routing);
    out.raw(",\"degraded\":[");
    first = true;
    for (const auto& d : degraded) {
      if (!first) out.raw(",");
      first = false;
      out.string(d);
    }
    out.raw("]}");
  });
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

Result ScanStore::scan(std::string_view raw, const ScanOptions& options, Json details) {
  std::string repaired;
  const std::string_view text = scannableText(raw, repaired);
  auto scan = std::make_unique<Scan>();
  scan->options = options;
  scan->details = std::move(details);
  auto pass = std::make_shared<Pass>(runPass(*scan, text, options));
  scan->bytes += pass->sanitised.size() + pass->records.size() * sizeof(Record) + 512;
  scan->latest = std::move(pass);
  scan->inputHash = std::hash<std::string_view>{}(text);
  scan->inputSize = text.size();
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

Result ScanStore::scanInto(const std::string& scanId, std::string_view raw,
                           const ScanOptions& options) {
  std::string repaired;
  const std::string_view text = scannableText(raw, repaired);
  std::lock_guard lock(mutex_);
  Scan& scan = find(scanId);
  auto pass = std::make_shared<Pass>(runPass(scan, text, options));
  // Earlier findings whose placeholders survive stay part of the scan's account.
  std::unordered_set<std::string> present;
  eachPlaceholder(pass->sanitised, false,
                  [&](std::size_t, std::size_t, const std::string& t) { present.insert(t); });
  std::vector<Record> records;
  std::unordered_set<std::string_view> newOnes;
  for (const auto& r : pass->records) newOnes.insert(r.placeholderText());
  for (const auto& r : scan.latest->records) {
    const std::string_view p = r.placeholderText();
    if (present.count(std::string(p)) && !newOnes.count(p)) records.push_back(r);
  }
  records.insert(records.end(), pass->records.begin(), pass->records.end());
  pass->records = std::move(records);
  const auto weight = [](const Pass& p) {
    return p.sanitised.size() + p.records.size() * sizeof(Record);
  };
  const std::size_t before = weight(*scan.latest);
  const std::size_t after = weight(*pass);
  scan.latest = std::move(pass);
  scan.options = options;
  scan.inputHash = std::hash<std::string_view>{}(text);
  scan.inputSize = text.size();
  bytes_ = bytes_ - std::min(bytes_, before) + after;
  scan.bytes = scan.bytes - std::min(scan.bytes, before) + after;
  const auto notes = makeRoom(scanId);
  return result(scan, scanId, notes);
}

Result ScanStore::rescan(const std::string& scanId, const ScanOptions& options) {
  std::shared_ptr<const Pass> latest;
  {
    std::lock_guard lock(mutex_);
    latest = find(scanId).latest;
  }
  return scanInto(scanId, latest->sanitised, options);
}

void ScanStore::keepInClear(const std::string& scanId,
                            const std::vector<std::string>& placeholders) {
  std::lock_guard lock(mutex_);
  Scan& scan = find(scanId);
  for (const auto& p : placeholders)
    if (scan.entryOf(p) == EntryIndex::kNone)
      throw MethodError("The scan " + tessaline::base::quotedPrefix(scanId) +
                        " has no placeholder " + tessaline::base::quotedPrefix(p) + ".");
  for (const auto& p : placeholders) scan.kept.insert(p);
}

std::string ScanStore::sanitise(const std::string& scanId, std::string_view raw) {
  std::string repaired;
  const std::string_view text = scannableText(raw, repaired);
  std::lock_guard lock(mutex_);
  Scan& scan = find(scanId);
  std::string outbound;
  if (text.size() == scan.inputSize && std::hash<std::string_view>{}(text) == scan.inputHash) {
    outbound = scan.latest->sanitised;
  } else {
    outbound = runPass(scan, text, scan.options).sanitised;
  }
  return withKept(scan, outbound);
}

std::string ScanStore::withKept(const Scan& scan, const std::string& outbound) const {
  if (scan.kept.empty()) return outbound;
  std::string out;
  out.reserve(outbound.size());
  std::size_t at = 0;
  eachPlaceholder(outbound, false, [&](std::size_t s, std::size_t e, const std::string& token) {
    if (!scan.kept.count(token)) return;
    out.append(outbound, at, s - at);
    out += scan.entries[scan.entryOf(token)].original;
    at = e;
  });
  out.append(outbound, at, std::string::npos);
  return out;
}

std::string ScanStore::keptText(const std::string& scanId) const {
  std::lock_guard lock(mutex_);
  const Scan& scan = find(scanId);
  return withKept(scan, scan.latest->sanitised);
}

std::string ScanStore::restore(const std::string& scanId, std::string_view raw) const {
  std::string repaired;
  const std::string_view text = tessaline::base::validUtf8(raw, repaired);
  std::lock_guard lock(mutex_);
  const Scan& scan = find(scanId);
  const auto known = [&](std::string_view p) { return scan.entryOf(p) != EntryIndex::kNone; };
  const auto found = tessaline::base::findPlaceholders(text, known);
  // An altered form that was already in the text sent ("PERSON_001" typed by the person, not
  // given out by this scan) may be the person's own words coming back, so for that placeholder
  // only its exact form is restored. Looked for only when the answer has an altered form.
  std::optional<std::unordered_set<std::string>> sentAltered;
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const auto& f : found) {
    if (f.form == tessaline::base::PlaceholderForm::altered) {
      if (!sentAltered) {
        sentAltered.emplace();
        for (const auto& s : tessaline::base::findPlaceholders(scan.latest->sanitised, known))
          if (s.form == tessaline::base::PlaceholderForm::altered)
            sentAltered->insert(s.placeholder);
      }
      if (sentAltered->count(f.placeholder)) continue;
    }
    out.append(text, at, f.begin - at);
    out += scan.entries[scan.entryOf(f.placeholder)].original;
    at = f.end;
  }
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
  eachPlaceholder(scan.latest->sanitised, false,
                  [&](std::size_t, std::size_t, const std::string& t) { present.insert(t); });
  std::vector<Entry> out;
  for (const auto& e : scan.entries)
    if (present.count(std::string(e.placeholder)))
      out.push_back(Entry{std::string(e.placeholder), std::string(e.original),
                          std::string(findingName(e.category))});
  return out;
}

std::string ScanStore::sanitisedText(const std::string& scanId) const {
  std::lock_guard lock(mutex_);
  return find(scanId).latest->sanitised;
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
