#include "privacy/scanner.hpp"

#include <algorithm>
#include <map>

#include "privacy/detectors.hpp"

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

std::vector<Finding> findSensitive(std::string_view text, const ScanOptions& options,
                                   const std::vector<Span>& protect) {
  std::vector<Finding> all;
  detail::findTerms(text, options.protectedTerms, all);
  detail::findPatterns(text, options.mode, all);
  if (options.mode != Mode::fast) detail::findNames(text, options.mode, all);

  const double threshold = strictMode(options.mode) ? 0.5 : 0.6;
  std::erase_if(all,
                [&](const Finding& f) { return f.end <= f.start || f.confidence < threshold; });

  // Longest first (a value that contains another hides both), then the more specific category.
  std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
    const std::size_t la = a.end - a.start;
    const std::size_t lb = b.end - b.start;
    if (la != lb) return la > lb;
    return priority(a.category) > priority(b.category);
  });
  // Accepted spans, disjoint, by start.
  std::vector<Finding> kept;
  std::map<std::size_t, std::size_t> taken;
  for (const auto& p : protect)
    if (p.end > p.start) taken.emplace(p.start, p.end);
  const auto overlaps = [&](std::size_t s, std::size_t e) {
    auto it = taken.lower_bound(e);
    // Only the last span starting before e can reach past s: the spans are disjoint.
    if (it == taken.begin()) return false;
    --it;
    return it->second > s;
  };
  for (auto& f : all) {
    if (overlaps(f.start, f.end)) continue;
    taken.emplace(f.start, f.end);
    kept.push_back(std::move(f));
  }
  std::sort(kept.begin(), kept.end(),
            [](const Finding& a, const Finding& b) { return a.start < b.start; });
  return kept;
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
