// The person's hidden words: one case-insensitive alternation (longest alternative first at
// each place), checked for word boundaries in code. A compiled alternation costs dozens of bytes
// for each byte of its words, so words too long to be names (whole passages) are looked for one
// by one instead, ignoring the case of ASCII letters; so is every word when the alternation
// cannot be built at all, so a list never goes unsearched.
#include <re2/re2.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "privacy/detectors.hpp"

namespace engine::privacy::detail {
namespace {

// Hidden words longer than this many bytes are looked for directly.
constexpr std::size_t kLongestInAlternation = 256;

}  // namespace

struct CompiledTerms {
  std::vector<std::string> terms;   // longest first
  std::unique_ptr<RE2> re;          // the shorter words; none when there are none
  std::vector<std::size_t> direct;  // the words (indices in `terms`) looked for one by one
};

namespace {

std::vector<std::string> longestFirst(const std::vector<std::string>& terms) {
  std::vector<std::string> sorted = terms;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

std::shared_ptr<const CompiledTerms> build(std::vector<std::string> sorted) {
  auto compiled = std::make_shared<CompiledTerms>();
  compiled->terms = std::move(sorted);
  std::string pattern;
  for (std::size_t i = 0; i < compiled->terms.size(); ++i) {
    const std::string& t = compiled->terms[i];
    if (t.size() > kLongestInAlternation) {
      compiled->direct.push_back(i);
      continue;
    }
    if (!pattern.empty()) pattern += '|';
    pattern += RE2::QuoteMeta(t);
  }
  if (!pattern.empty()) {
    RE2::Options o;
    o.set_case_sensitive(false);
    o.set_longest_match(true);
    o.set_log_errors(false);
    o.set_max_mem(std::int64_t{256} << 20);
    compiled->re = std::make_unique<RE2>(pattern, o);
    if (!compiled->re->ok()) {
      compiled->re.reset();
      compiled->direct.resize(compiled->terms.size());
      for (std::size_t i = 0; i < compiled->direct.size(); ++i) compiled->direct[i] = i;
    }
  }
  return compiled;
}

std::shared_ptr<const CompiledTerms> compile(const std::vector<std::string>& terms) {
  // The same list usually comes with every scan of a scope, and a person works in a few scopes
  // at a time: keep the lists compiled last, most recent first.
  constexpr std::size_t kKept = 8;
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const CompiledTerms>> recent;
  std::lock_guard lock(mutex);
  std::vector<std::string> sorted = longestFirst(terms);
  for (std::size_t i = 0; i < recent.size(); ++i) {
    if (recent[i]->terms != sorted) continue;
    std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return recent.front();
  }
  auto compiled = build(std::move(sorted));
  if (recent.size() == kKept) recent.pop_back();
  recent.insert(recent.begin(), compiled);
  return compiled;
}

// An edge is tested only where the term itself has a word byte there, so "cat" is refused in
// "cats", while a term ending in another kind of byte may be followed by anything. Needs from <
// to, since text[to - 1] is read.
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

// Calls visit(from, to) for every place `term` occurs in `text` on word boundaries, ignoring the
// case of ASCII letters.
template <typename Visit>
void eachDirectly(std::string_view text, const std::string& term, Visit& visit) {
  const auto same = [](char a, char b) { return lowerAscii(a) == lowerAscii(b); };
  const auto hash = [](char c) { return std::hash<char>()(lowerAscii(c)); };
  const std::boyer_moore_horspool_searcher searcher(term.begin(), term.end(), hash, same);
  auto at = text.begin();
  for (;;) {
    const auto [from, to] = searcher(at, text.end());
    if (from == text.end()) return;
    const auto start = static_cast<std::size_t>(from - text.begin());
    const auto end = static_cast<std::size_t>(to - text.begin());
    if (boundaryOk(text, start, end)) {
      visit(start, end);
      at = to;
    } else {
      at = from + 1;
    }
  }
}

// Calls visit(from, to) for each occurrence of one of `terms` on word boundaries, longest first.
template <typename Visit>
void eachTerm(std::string_view text, const CompiledTerms* compiled, Visit&& visit) {
  if (compiled == nullptr || compiled->terms.empty() || text.empty()) return;
  for (const std::size_t i : compiled->direct) eachDirectly(text, compiled->terms[i], visit);
  if (!compiled->re) return;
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
  if (terms.empty() || text.empty()) return;
  eachTerm(text, compile(terms).get(), [&](std::size_t from, std::size_t to) {
    out.push_back(Finding{from, to, "customRule", 1.0, "rules.protectedTerm", false});
  });
}

void findKnownValues(std::string_view text, const KnownValueSet* known, std::vector<Finding>& out) {
  if (known == nullptr || text.empty()) return;
  eachTerm(text, known->matcher(), [&](std::size_t from, std::size_t to) {
    const KnownValue* k = known->firstLowered(lowerAsciiCopy(text.substr(from, to - from)));
    if (k == nullptr) return;
    out.push_back(Finding{from, to, knownCategory(k->category), 1.0, kKnownValueDetector, false});
  });
}

std::shared_ptr<const CompiledTerms> compileTermsOnce(const std::vector<std::string>& terms) {
  return build(longestFirst(terms));
}

}  // namespace engine::privacy::detail

namespace engine::privacy {

KnownValueSet::KnownValueSet(std::vector<KnownValue> values) : values_(std::move(values)) {
  std::vector<std::string> words;
  words.reserve(values_.size());
  byLowered_.reserve(values_.size());
  for (std::size_t i = 0; i < values_.size(); ++i) {
    words.push_back(values_[i].value);
    // The first value of each spelling names it, as a question's scan always did.
    byLowered_.emplace(detail::lowerAsciiCopy(values_[i].value), i);
  }
  if (!words.empty()) matcher_ = detail::compileTermsOnce(words);
}

KnownValueSet::~KnownValueSet() = default;

const KnownValue* KnownValueSet::firstLowered(const std::string& lowered) const {
  const auto it = byLowered_.find(lowered);
  return it == byLowered_.end() ? nullptr : &values_[it->second];
}

}  // namespace engine::privacy
