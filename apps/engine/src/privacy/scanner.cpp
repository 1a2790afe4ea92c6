#include "privacy/scanner.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "privacy/detectors.hpp"
#include "privacy/entity_recogniser.hpp"

namespace engine::privacy {
namespace {

// Which finding wins when two overlap with the same length: the more specific category.
int priority(std::string_view category) {
  static constexpr std::pair<std::string_view, int> order[] = {{"customRule", 100},
                                                               {"privateKey", 95},
                                                               {"connectionString", 92},
                                                               {"credentialInUrl", 90},
                                                               {"apiKey", 88},
                                                               {"accessToken", 87},
                                                               {"password", 86},
                                                               {"creditCard", 80},
                                                               {"iban", 79},
                                                               {"nationalId", 78},
                                                               {"bankAccount", 77},
                                                               {"email", 70},
                                                               {"ipAddress", 68},
                                                               {"phone", 66},
                                                               {"dateOfBirth", 60},
                                                               {"case", 58},
                                                               {"streetAddress", 55},
                                                               {"url", 50},
                                                               {"person", 45},
                                                               {"organization", 44},
                                                               {"location", 40},
                                                               {"monetaryAmount", 35},
                                                               {"date", 30}};
  for (const auto& [name, p] : order)
    if (name == category) return p;
  return 0;
}

bool strictMode(Mode mode) {
  return mode == Mode::highSecurity || mode == Mode::enterprise;
}

}  // namespace

namespace {

// Every detector's findings, and in `keep` those that survive: the mode's threshold, then
// overlaps resolved.
std::vector<Finding> candidates(std::string_view text, const ScanOptions& options,
                                const std::vector<Span>& protect, std::vector<bool>& keep) {
  std::vector<Finding> all;
  detail::findTerms(text, options.protectedTerms, all);
  detail::findKnownValues(text, options.knownValues.get(), all);
  detail::findPatterns(text, options.mode, all);
  detail::findColumnValues(text, all);
  if (options.mode != Mode::fast) {
    detail::findNames(text, options.mode, all);
    detail::findAddresses(text, all);
    detail::findDevanagariNames(text, all);
    detail::findEntities(text, options.mode, all);
  }

  const double threshold = strictMode(options.mode) ? 0.5 : 0.6;
  std::erase_if(all,
                [&](const Finding& f) { return f.end <= f.start || f.confidence < threshold; });

  // Longest first (a value that contains another hides both), then the more specific category.
  // Sorted by index with each priority looked up once: findings are heavy to move and the
  // category comparison is a table lookup.
  struct Rank {  // 32-bit: findings lie within a text of at most a few GB, asserted below
    std::uint32_t length;
    std::int32_t priority;
    std::uint32_t index;
  };
  if (text.size() > std::numeric_limits<std::uint32_t>::max() ||
      all.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("text too long to scan");
  keep.assign(all.size(), false);
  {
    std::vector<Rank> order;
    order.reserve(all.size());
    // Findings come in runs of one category: its priority is looked up once per run.
    std::string_view runCategory;
    int runPriority = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::string_view category = all[i].category;
      if (category.data() != runCategory.data() || category.size() != runCategory.size()) {
        runCategory = category;
        runPriority = priority(category);
      }
      // A value already hidden in the scope's documents keeps their placeholder over any other
      // reading of the same span.
      const int p = all[i].detector.data() == kKnownValueDetector.data() ? 1000 : runPriority;
      order.push_back(Rank{static_cast<std::uint32_t>(all[i].end - all[i].start), p,
                           static_cast<std::uint32_t>(i)});
    }
    std::sort(order.begin(), order.end(), [](const Rank& a, const Rank& b) {
      if (a.length != b.length) return a.length > b.length;
      if (a.priority != b.priority) return a.priority > b.priority;
      return a.index < b.index;
    });
    // The bytes already taken, one bit each: a finding is kept when none of its bytes is. One
    // pattern's findings do not overlap each other, so each bit is read at most once per
    // pattern; a map of the accepted spans cost a node and a tree walk per finding.
    std::size_t extent = text.size();
    for (const auto& p : protect) extent = std::max(extent, p.end);
    for (const auto& f : all) extent = std::max(extent, f.end);
    std::vector<std::uint64_t> taken(extent / 64 + 1, 0);
    // Calls visit(word, bits) for each 64-byte word that [s, e) touches, with the bits it covers.
    const auto eachWord = [&](std::size_t s, std::size_t e, auto&& visit) {
      while (s < e) {
        const std::size_t word = s / 64;
        const std::size_t from = s % 64;
        const std::size_t to = std::min<std::size_t>(e - word * 64, 64);
        const std::uint64_t below = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
        if (visit(word, below & (~std::uint64_t{0} << from))) return true;
        s = word * 64 + to;
      }
      return false;
    };
    const auto mark = [&](std::size_t s, std::size_t e) {
      eachWord(s, e, [&](std::size_t word, std::uint64_t bits) {
        taken[word] |= bits;
        return false;
      });
    };
    const auto overlaps = [&](std::size_t s, std::size_t e) {
      return eachWord(
          s, e, [&](std::size_t word, std::uint64_t bits) { return (taken[word] & bits) != 0; });
    };
    for (const auto& p : protect)
      if (p.end > p.start) mark(p.start, p.end);
    for (const auto& r : order) {
      const Finding& f = all[r.index];
      if (overlaps(f.start, f.end)) continue;
      mark(f.start, f.end);
      keep[r.index] = true;
    }
  }
  return all;
}

}  // namespace

std::vector<Finding> findSensitive(std::string_view text, const ScanOptions& options,
                                   const std::vector<Span>& protect, std::vector<SameAs>* sameAs) {
  std::vector<bool> keep;
  std::vector<Finding> all = candidates(text, options, protect, keep);
  // Gathered in place. Kept spans are disjoint and non-empty, so their starts are distinct and
  // the order by start is the only one.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (keep[i]) {
      if (kept != i) all[kept] = std::move(all[i]);
      ++kept;
    }
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(kept), all.end());
  if (all.capacity() - all.size() > all.size() / 4) all.shrink_to_fit();
  std::sort(all.begin(), all.end(),
            [](const Finding& a, const Finding& b) { return a.start < b.start; });
  // Passes over every detector's findings once they agree.
  std::vector<SameAs> links;
  detail::widenInstitutions(text, all, protect);
  detail::addMentions(text, all, protect, links);
  if (sameAs != nullptr) *sameAs = std::move(links);
  return all;
}

std::vector<PackedFinding> findSensitivePacked(std::string_view text, const ScanOptions& options,
                                               const std::vector<Span>& protect,
                                               std::vector<SameAs>* sameAs) {
  std::vector<PackedFinding> packed;
  {
    const std::vector<Finding> all = findSensitive(text, options, protect, sameAs);
    packed.reserve(all.size());
    std::string_view lastCategory;
    std::string_view lastDetector;
    std::uint8_t category = 0;
    std::uint8_t detector = 0;
    for (const Finding& f : all) {
      // Findings come in runs from one detector: most names are looked up once per run.
      if (f.category.data() != lastCategory.data() || f.category.size() != lastCategory.size()) {
        lastCategory = f.category;
        category = findingNameIndex(f.category);
      }
      if (f.detector.data() != lastDetector.data() || f.detector.size() != lastDetector.size()) {
        lastDetector = f.detector;
        detector = findingNameIndex(f.detector);
      }
      const double hundredths = std::round(f.confidence * 100);
      packed.push_back(PackedFinding{
          static_cast<std::uint32_t>(f.start), static_cast<std::uint32_t>(f.end),
          static_cast<std::int16_t>(
              std::isfinite(hundredths) ? std::clamp(hundredths, -30000.0, 30000.0) : 0.0),
          category, detector, f.uncertain || f.confidence < 0.8});
    }
  }  // the full findings are let go; the packed ones are in order by start already
  return packed;
}

namespace {

// Names are the scanner's constants, so the table only grows to their number; entries below
// `count` never change once published.
struct NameTable {
  std::array<std::string_view, 256> names{};
  std::atomic<std::size_t> count{0};
  std::mutex mutex;
};
NameTable& nameTable() {
  static NameTable table;
  return table;
}

std::uint8_t lookUpName(std::string_view name);

}  // namespace

std::uint8_t findingNameIndex(std::string_view name) {
  // Names are constants, so each is asked for at one address: remembered by address on this
  // thread, a name is found without walking the table (asked once per run of findings). Four
  // times as many slots as names, spread by a multiplicative hash, so names seldom evict each
  // other.
  struct Recent {
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint8_t index = 0;
  };
  thread_local std::array<Recent, 256> recent{};
  Recent& r = recent[(reinterpret_cast<std::uintptr_t>(name.data()) * 0x9E3779B97F4A7C15ULL) >> 56];
  if (r.data == name.data() && r.size == name.size() && r.data != nullptr) return r.index;
  const std::uint8_t index = lookUpName(name);
  r = Recent{name.data(), name.size(), index};
  return index;
}

namespace {

std::uint8_t lookUpName(std::string_view name) {
  NameTable& t = nameTable();
  const std::size_t n = t.count.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < n; ++i)
    if (t.names[i].data() == name.data() && t.names[i].size() == name.size())
      return static_cast<std::uint8_t>(i);
  std::lock_guard lock(t.mutex);
  const std::size_t now = t.count.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < now; ++i)
    if (t.names[i] == name) return static_cast<std::uint8_t>(i);
  if (now == t.names.size()) throw std::length_error("too many finding names");
  t.names[now] = name;
  t.count.store(now + 1, std::memory_order_release);
  return static_cast<std::uint8_t>(now);
}

}  // namespace

std::string_view findingName(std::uint8_t index) {
  NameTable& t = nameTable();
  return index < t.count.load(std::memory_order_acquire) ? t.names[index] : std::string_view();
}

std::vector<std::string> detectorsUsed(Mode mode, bool withProtectedTerms) {
  std::vector<std::string> used = {"pattern.credentials", "pattern.contact", "pattern.financial",
                                   "pattern.nationalId",  "pattern.network", "pattern.address",
                                   "pattern.caseNumber",  "pattern.date"};
  if (strictMode(mode)) used.push_back("pattern.money");
  if (mode != Mode::fast) {
    used.push_back("gazetteer.person");
    used.push_back("rules.organization");
    used.push_back("gazetteer.place");
  }
  if (withProtectedTerms) used.push_back("rules.protectedTerm");
  return used;
}

}  // namespace engine::privacy
