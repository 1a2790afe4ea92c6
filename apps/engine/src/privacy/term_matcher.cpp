// The person's hidden words: one case-insensitive alternation (longest alternative first at
// each place), checked for word boundaries in code.
#include <re2/re2.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "privacy/detectors.hpp"

namespace engine::privacy::detail {
namespace {

struct CompiledTerms {
  std::vector<std::string> terms;  // longest first
  std::unique_ptr<RE2> re;
};

std::shared_ptr<const CompiledTerms> compile(const std::vector<std::string>& terms) {
  // The same list usually comes with every scan of a scope, and a person works in a few scopes
  // at a time: keep the lists compiled last, most recent first.
  constexpr std::size_t kKept = 8;
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const CompiledTerms>> recent;
  std::lock_guard lock(mutex);
  std::vector<std::string> sorted = terms;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (std::size_t i = 0; i < recent.size(); ++i) {
    if (recent[i]->terms != sorted) continue;
    std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return recent.front();
  }
  auto compiled = std::make_shared<CompiledTerms>();
  compiled->terms = sorted;
  std::string pattern;
  for (const auto& t : sorted) {
    if (!pattern.empty()) pattern += '|';
    pattern += RE2::QuoteMeta(t);
  }
  RE2::Options o;
  o.set_case_sensitive(false);
  o.set_longest_match(true);
  o.set_log_errors(false);
  o.set_max_mem(std::int64_t{256} << 20);
  compiled->re = std::make_unique<RE2>(pattern, o);
  if (recent.size() == kKept) recent.pop_back();
  recent.insert(recent.begin(), compiled);
  return compiled;
}

bool boundaryOk(std::string_view text, std::size_t from, std::size_t to) {
  const bool startsWord = isWordByte(text[from]);
  const bool endsWord = isWordByte(text[to - 1]);
  if (startsWord && from > 0 && isWordByte(text[from - 1])) return false;
  if (endsWord && to < text.size() && isWordByte(text[to])) return false;
  return true;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Calls visit(from, to) for each occurrence of one of `terms` on word boundaries, longest first.
template <typename Visit>
void eachTerm(std::string_view text, const std::vector<std::string>& terms, Visit&& visit) {
  if (terms.empty() || text.empty()) return;
  const auto compiled = compile(terms);
  if (!compiled->re->ok()) return;
  const re2::StringPiece whole(text.data(), text.size());
  std::size_t pos = 0;
  re2::StringPiece m;
  while (pos < text.size() &&
         compiled->re->Match(whole, pos, text.size(), RE2::UNANCHORED, &m, 1)) {
    const std::size_t from = static_cast<std::size_t>(m.data() - text.data());
    std::size_t to = from + m.size();
    if (m.empty()) {
      pos = from + 1;
      continue;
    }
    if (!boundaryOk(text, from, to)) {
      // A shorter hidden word may still fit here ("Falcon" inside "Falcon Projects").
      to = 0;
      for (const auto& t : compiled->terms) {
        if (t.size() >= m.size() || from + t.size() > text.size()) continue;
        if (equalsIgnoringAsciiCase(text.substr(from, t.size()), t) &&
            boundaryOk(text, from, from + t.size())) {
          to = from + t.size();
          break;
        }
      }
      if (to == 0) {
        pos = from + 1;
        continue;
      }
    }
    visit(from, to);
    pos = to;
  }
}

std::string lowerAsciiCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

}  // namespace

void findTerms(std::string_view text, const std::vector<std::string>& terms,
               std::vector<Finding>& out) {
  eachTerm(text, terms, [&](std::size_t from, std::size_t to) {
    out.push_back(Finding{from, to, "customRule", 1.0, "rules.protectedTerm", false});
  });
}

void findKnownValues(std::string_view text, const std::vector<KnownValue>& known,
                     std::vector<Finding>& out) {
  if (known.empty() || text.empty()) return;
  std::vector<std::string> values;
  std::unordered_map<std::string, std::string_view> categories;
  values.reserve(known.size());
  for (const auto& k : known) {
    values.push_back(k.value);
    categories.emplace(lowerAsciiCopy(k.value), knownCategory(k.category));
  }
  eachTerm(text, values, [&](std::size_t from, std::size_t to) {
    const auto it = categories.find(lowerAsciiCopy(text.substr(from, to - from)));
    if (it == categories.end()) return;
    out.push_back(Finding{from, to, it->second, 1.0, kKnownValueDetector, false});
  });
}

}  // namespace engine::privacy::detail
