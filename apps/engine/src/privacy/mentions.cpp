// Passes over every detector's findings once overlaps are resolved, so they apply to whatever
// found a value (rules, lists or a model): a value found once by its context (a cue word, a
// column, a form of address) is hidden at each later mention that lacks it; a hidden person's
// surname is hidden where it stands alone; and names read from a scan are matched through OCR's
// usual confusions (I/l/1, O/0, rn/m).
#include <algorithm>
#include <bitset>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "privacy/detectors.hpp"
#include "privacy/gazetteer.hpp"

namespace engine::privacy::detail {
namespace {

// Values found by their context, which a later mention may not repeat. Structured values
// (e-mails, links, keys) are found by their shape at every mention already.
bool spreads(const Finding& f) {
  static constexpr std::string_view kinds[] = {"person",      "organization", "location",
                                               "bankAccount", "nationalId",   "case",
                                               "phone",       "streetAddress"};
  if (f.uncertain || f.confidence < 0.8 || f.end - f.start < 4) return false;
  return std::find(std::begin(kinds), std::end(kinds), f.category) != std::end(kinds);
}

bool wordStart(std::string_view text, std::size_t p) {
  return isWordByte(text[p]) && (p == 0 || !isWordByte(text[p - 1]));
}

std::size_t wordEnd(std::string_view text, std::size_t p) {
  while (p < text.size() && isWordByte(text[p])) ++p;
  return p;
}

bool endsWord(std::string_view text, std::size_t e) {
  return e >= text.size() || !isWordByte(text[e]);
}

// A word as OCR may have read it: lower case, with I, l, 1 as one letter, O and 0 as one, and
// "rn" as "m".
void ocrKeyInto(std::string_view word, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = lowerAscii(word[i]);
    if (c == 'i' || c == '1' || c == '|') c = 'l';
    if (c == '0') c = 'o';
    if (c == 'r' && i + 1 < word.size() && lowerAscii(word[i + 1]) == 'n') {
      c = 'm';
      ++i;
    }
    out += c;
  }
}

std::string ocrKey(std::string_view word) {
  std::string out;
  ocrKeyInto(word, out);
  return out;
}

bool asciiLetters(std::string_view w) {
  return std::all_of(w.begin(), w.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool capitalised(std::string_view w) {
  return !w.empty() && ((w[0] >= 'A' && w[0] <= 'Z') || static_cast<unsigned char>(w[0]) >= 0x80);
}

// The first two bytes of a word, to rule most words out before a map is asked (one bit each).
std::size_t pairOf(std::string_view w) {
  const auto b0 = static_cast<unsigned char>(w[0]);
  const auto b1 = static_cast<unsigned char>(w.size() > 1 ? w[1] : 0);
  return std::size_t{b0} << 8 | b1;
}

// The same for a word read as OCR may have read it: its first two letters as ocrKey makes them.
std::size_t ocrPairOf(std::string_view w) {
  const auto fold = [](char c) {
    c = lowerAscii(c);
    if (c == 'i' || c == '1' || c == '|') return 'l';
    if (c == '0') return 'o';
    return c;
  };
  // "rn" at the start reads as "m"; such words are looked up under both pairs' first letter.
  const char c0 = fold(w[0]);
  const char c1 = w.size() > 1 ? fold(w[1]) : '\0';
  return std::size_t{static_cast<unsigned char>(c0)} << 8 | static_cast<unsigned char>(c1);
}

// A value to look for again, by the first word it starts with.
struct Wanted {
  std::string_view value;
  const Finding* from;
  std::string_view detector;
  std::string_view canonical;  // the value it stands for, when another
  bool firmCheck;              // a surname: not the same person inside a firm's name
};

// The words of a person's name, for OCR matching.
struct NameWord {
  std::string_view word;
  const Finding* owner;
  std::size_t index;  // in the owner's words
};

std::vector<std::string_view> wordsOf(std::string_view value) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= value.size()) {
    const std::size_t sp = value.find(' ', at);
    const std::size_t e = sp == std::string_view::npos ? value.size() : sp;
    if (e > at) words.push_back(value.substr(at, e - at));
    if (sp == std::string_view::npos) break;
    at = sp + 1;
  }
  return words;
}

// Disjoint spans in order: does [s, e) touch one of them?
bool overlapsAny(const std::vector<Span>& spans, std::size_t s, std::size_t e) {
  const auto it = std::lower_bound(spans.begin(), spans.end(), s,
                                   [](const Span& span, std::size_t at) { return span.end <= at; });
  return it != spans.end() && it->start < e;
}

}  // namespace

void addMentions(std::string_view text, std::vector<Finding>& kept,
                 const std::vector<Span>& protect, std::vector<SameAs>& sameAs) {
  sameAs.clear();
  const Gazetteer& g = Gazetteer::shared();
  std::unordered_map<std::string_view, std::vector<Wanted>> byFirstWord;
  std::unordered_map<std::string, std::vector<NameWord>> byOcrKey;
  // Surname -> the one full name it belongs to, or empty when several people share it.
  std::unordered_map<std::string_view, std::string_view> surnames;
  std::unordered_map<std::string_view, bool> seen;
  for (const Finding& f : kept) {
    if (!spreads(f)) continue;
    const std::string_view value = text.substr(f.start, f.end - f.start);
    if (!isWordByte(value[0]) || seen.count(value)) continue;
    seen.emplace(value, true);
    byFirstWord[value.substr(0, wordEnd(value, 0))].push_back(
        Wanted{value, &f, "rules.mention", {}, false});
    if (f.category != "person") continue;
    const std::vector<std::string_view> words = wordsOf(value);
    for (std::size_t k = 0; k < words.size(); ++k)
      if (words[k].size() >= 4 && asciiLetters(words[k]))
        byOcrKey[ocrKey(words[k])].push_back(NameWord{words[k], &f, k});
    if (words.size() < 2) continue;
    const std::string_view last = words.back();
    if (last.size() < 3 || !capitalised(last) || wordEnd(last, 0) != last.size()) continue;
    std::string lower(last);
    for (char& c : lower) c = lowerAscii(c);
    if (g.isCommonWord(lower) || g.isStopWord(last) || g.isHonorific(last)) continue;
    const auto [it, inserted] = surnames.emplace(last, value);
    if (!inserted && it->second != value) it->second = {};
  }
  if (byFirstWord.empty()) return;
  for (const auto& [surname, owner] : surnames)
    byFirstWord[surname].push_back(Wanted{surname, nullptr, "rules.surname", owner, true});
  // Most words share their first two bytes with nothing wanted: they cost one bit's test.
  auto firstPairs = std::make_unique<std::bitset<65536>>();
  auto ocrPairs = std::make_unique<std::bitset<65536>>();
  for (const auto& [word, wanted] : byFirstWord) firstPairs->set(pairOf(word));
  bool ocrStartsWithM = false;
  for (const auto& [k, words] : byOcrKey) {
    ocrPairs->set(ocrPairOf(k));
    ocrStartsWithM |= k[0] == 'm';
  }
  for (auto& [word, wanted] : byFirstWord)
    std::sort(wanted.begin(), wanted.end(),
              [](const Wanted& a, const Wanted& b) { return a.value.size() > b.value.size(); });

  // What is hidden already, in order: nothing new may touch it (but see OCR matches below).
  std::vector<Span> taken;
  taken.reserve(kept.size() + protect.size());
  for (const Finding& f : kept) taken.push_back(Span{f.start, f.end});
  for (const Span& p : protect)
    if (p.end > p.start) taken.push_back(p);
  std::sort(taken.begin(), taken.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });

  // A found person standing alone by their surname ("Ms Iyer") is plainly them.
  for (const Finding& f : kept) {
    if (f.category != "person") continue;
    const auto it = surnames.find(text.substr(f.start, f.end - f.start));
    if (it != surnames.end() && !it->second.empty()) sameAs.push_back(SameAs{f.start, it->second});
  }

  std::vector<Finding> added;
  std::string key;  // the OCR key of the word at hand, its room kept from word to word
  std::vector<std::size_t> replaced;  // indexes into kept that an OCR match takes the place of
  std::size_t p = 0;
  while (p < text.size()) {
    if (!wordStart(text, p)) {
      ++p;
      continue;
    }
    const std::size_t we = wordEnd(text, p);
    const std::string_view word = text.substr(p, we - p);
    bool matched = false;
    const auto it = firstPairs->test(pairOf(word)) ? byFirstWord.find(word) : byFirstWord.end();
    if (it != byFirstWord.end()) {
      for (const Wanted& w : it->second) {
        const std::size_t e = p + w.value.size();
        if (text.compare(p, w.value.size(), w.value) != 0 || !endsWord(text, e)) continue;
        if (overlapsAny(taken, p, e)) break;
        std::string_view canonical = w.canonical;
        // A surname inside a firm's name ("Iyer & Associates") is a name of its own there.
        if (w.firmCheck) {
          const std::string_view next = text.substr(e, 5);
          if (next.starts_with(" & ") || next.starts_with("&") || next.starts_with(" and "))
            canonical = {};
        }
        const Finding& like = w.from ? *w.from : Finding{0, 0, "person", 0.85, {}, false};
        added.push_back(Finding{p, e, like.category, like.confidence, w.detector, like.uncertain});
        if (!canonical.empty()) sameAs.push_back(SameAs{p, canonical});
        p = e;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // A name word read with an OCR confusion: the whole name where its other words follow, or
    // the word alone.
    const bool ocrCandidate =
        !byOcrKey.empty() && word.size() >= 4 &&
        (ocrPairs->test(ocrPairOf(word)) ||
         (ocrStartsWithM && lowerAscii(word[0]) == 'r' && lowerAscii(word[1]) == 'n'));
    if (ocrCandidate) {
      ocrKeyInto(word, key);
      const auto ocr = byOcrKey.find(key);
      if (ocr != byOcrKey.end()) {
        for (const NameWord& nw : ocr->second) {
          if (nw.word == word) continue;  // written as found: not a confusion
          const std::string_view owner =
              text.substr(nw.owner->start, nw.owner->end - nw.owner->start);
          const std::vector<std::string_view> parts = wordsOf(owner);
          // Back over the words before it, then on over those after, each read the same way.
          std::size_t s = p;
          std::size_t e = we;
          bool whole = true;
          for (std::size_t k = nw.index; k-- > 0;) {
            if (s < parts[k].size() + 1 || text[s - 1] != ' ') {
              whole = false;
              break;
            }
            const std::size_t ps = s - 1 - parts[k].size();
            if (ocrKey(text.substr(ps, parts[k].size())) != ocrKey(parts[k]) ||
                (ps > 0 && isWordByte(text[ps - 1]))) {
              whole = false;
              break;
            }
            s = ps;
          }
          for (std::size_t k = nw.index + 1; whole && k < parts.size(); ++k) {
            if (e + 1 + parts[k].size() > text.size() || text[e] != ' ' ||
                ocrKey(text.substr(e + 1, parts[k].size())) != ocrKey(parts[k]) ||
                !endsWord(text, e + 1 + parts[k].size())) {
              whole = false;
              break;
            }
            e += 1 + parts[k].size();
          }
          // Not back over a mention added already.
          if (!whole || (!added.empty() && s < added.back().end)) {
            whole = false;
            s = p;
            e = we;
          }
          // Findings wholly inside the match give way to it (a first name found alone); any
          // other overlap leaves the word as it is.
          std::vector<std::size_t> inside;
          bool blocked = false;
          const auto first =
              std::lower_bound(kept.begin(), kept.end(), s,
                               [](const Finding& f, std::size_t at) { return f.end <= at; });
          for (auto k = first; k != kept.end() && k->start < e; ++k) {
            if (k->start >= s && k->end <= e &&
                (k->category == "person" || k->category == "organization" ||
                 k->category == "location"))
              inside.push_back(static_cast<std::size_t>(k - kept.begin()));
            else
              blocked = true;
          }
          if (blocked || overlapsAny(protect, s, e)) break;
          replaced.insert(replaced.end(), inside.begin(), inside.end());
          added.push_back(Finding{s, e, "person", 0.85, "rules.ocrName", false});
          if (whole || nw.index + 1 == parts.size()) {
            const auto sur = surnames.find(parts.back());
            if (whole || (sur != surnames.end() && !sur->second.empty()))
              sameAs.push_back(SameAs{s, owner});
          }
          p = e;
          matched = true;
          break;
        }
      }
    }
    if (!matched) p = we;
  }
  if (added.empty() && sameAs.empty()) return;
  if (!replaced.empty()) {
    std::sort(replaced.begin(), replaced.end());
    replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
    std::vector<bool> drop(kept.size(), false);
    for (const std::size_t r : replaced) drop[r] = true;
    std::size_t w = 0;
    for (std::size_t r = 0; r < kept.size(); ++r)
      if (!drop[r]) kept[w++] = std::move(kept[r]);
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(w), kept.end());
    // A link to a finding that gave way goes with it.
    std::vector<std::size_t> starts;
    for (const Finding& f : kept) starts.push_back(f.start);
    for (const Finding& f : added) starts.push_back(f.start);
    std::sort(starts.begin(), starts.end());
    std::erase_if(sameAs, [&](const SameAs& link) {
      return !std::binary_search(starts.begin(), starts.end(), link.start);
    });
  }
  kept.insert(kept.end(), added.begin(), added.end());
  std::sort(kept.begin(), kept.end(),
            [](const Finding& a, const Finding& b) { return a.start < b.start; });
  std::sort(sameAs.begin(), sameAs.end(),
            [](const SameAs& a, const SameAs& b) { return a.start < b.start; });
}

}  // namespace engine::privacy::detail
