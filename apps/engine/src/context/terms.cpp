/*
 * Turns words into 64-bit hashes, so that text can be compared by term without keeping the words.
 * A word is lowercased and cut to a fixed buffer, stripped of common endings, then hashed. The
 * stop list goes through the same steps, so its hashes match those of normalised words. Query
 * terms are filtered against that list and against the ones already taken.
 */
#include "context/terms.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace engine {
namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A light English suffix stripper: plural and verb endings only. Heavier stemmers merge words a
// professional would keep apart ("organ" and "organisation").
std::size_t stem(char* term, std::size_t length) {
  // Works in place and returns the new length; the bytes after it are stale. Results need not be
  // real words, as "running" becomes "runn".
  std::string_view s(term, length);
  if (length > 4 && endsWith(s, "ies")) {
    // "stories" has 7 letters: index 4 becomes 'y' and length 5 is returned, giving "story".
    term[length - 3] = 'y';
    return length - 2;
  }
  if (endsWith(s, "sses")) return length - 2;
  if (length > 3 && s.back() == 's' && !endsWith(s, "ss") && !endsWith(s, "us") &&
      !endsWith(s, "is")) {
    // Goes on to the verb endings with the shortened word, so "meetings" becomes "meeting" and
    // then "meet". The length limits keep "thing" and "need" whole.
    --length;
    s = s.substr(0, length);
  }
  if (length > 5 && endsWith(s, "ing")) return length - 3;
  if (length > 4 && endsWith(s, "ed")) return length - 2;
  return length;
}

const std::unordered_set<TermHash>& stopTerms() {
  static const std::unordered_set<TermHash> terms = [] {
    static constexpr std::array words{
        "a",      "about", "after",  "all",   "also",  "am",    "an",    "and",   "any", "are",
        "as",     "at",    "be",     "been",  "but",   "by",    "can",   "could", "did", "do",
        "does",   "for",   "from",   "give",  "had",   "has",   "have",  "he",    "her", "him",
        "his",    "how",   "i",      "if",    "in",    "into",  "is",    "it",    "its", "just",
        "me",     "more",  "my",     "no",    "not",   "of",    "on",    "or",    "our", "out",
        "please", "she",   "should", "so",    "some",  "tell",  "than",  "that",  "the", "their",
        "them",   "then",  "there",  "these", "they",  "this",  "those", "to",    "up",  "was",
        "we",     "were",  "what",   "when",  "where", "which", "who",   "whom",  "why", "will",
        "with",   "would", "you",    "your"};
    std::unordered_set<TermHash> set;
    char buffer[kMaxTermBytes];
    for (std::string_view w : words) {
      // Stop words must be normalised like any other word: "does" is stored as "doe", and the raw
      // spelling would never match.
      set.insert(hashTerm(std::string_view(buffer, normaliseTerm(w, buffer))));
    }
    return set;
  }();
  return terms;
}

}  // namespace

// Returns the length used in `buffer`, which gets no terminating null. Words longer than
// kMaxTermBytes are cut, so two that differ only after that point become the same term.
std::size_t normaliseTerm(std::string_view word, char (&buffer)[kMaxTermBytes]) {
  const std::size_t length = std::min(word.size(), kMaxTermBytes);
  bool ascii = true;
  for (std::size_t i = 0; i < length; ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    buffer[i] = c;
  }
  // One non-ASCII byte switches stemming off for the whole word, since the endings are English.
  return ascii ? stem(buffer, length) : length;
}

TermHash hashTerm(std::string_view term) {
  // FNV-1a, then a final mix so short terms spread over the table.
  TermHash h = 1469598103934665603ULL;
  // Reading bytes as unsigned keeps values from 0x80 up from being sign-extended into the upper
  // bits of the hash.
  for (unsigned char c : term) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

bool isStopTerm(TermHash hash) {
  return stopTerms().contains(hash);
}

std::vector<TermHash> distinctQueryTerms(std::string_view text, std::size_t limit) {
  std::vector<TermHash> terms;
  std::unordered_set<TermHash> seen;
  forEachTerm(text, [&](TermHash h) {
    // The return skips one term, not the rest of the text. Kept terms stay in order of first
    // appearance, and stop terms do not use up the limit.
    if (terms.size() >= limit || isStopTerm(h) || !seen.insert(h).second) return;
    terms.push_back(h);
  });
  return terms;
}

}  // namespace engine
