/*
 * Reduces words to hashes that can be compared in place of text. A word is lowercased and stripped
 * of its ending by normaliseTerm, then hashed by hashTerm. Stop words go through the same two
 * steps, so a lookup matches only hashes made that way; changing either step changes both sides
 * together.
 */
#include "ranking/terms.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

namespace engine {
namespace {

// A light English suffix stripper: plural and verb endings only. Heavier stemmers merge words a
// professional would keep apart ("organ" and "organisation"). Characters are compared directly:
// this runs for every word of every document.
std::size_t stem(char* t, std::size_t n) {
  // "studies" becomes "study", while "ties" is too short and loses only its s below.
  if (n > 4 && t[n - 3] == 'i' && t[n - 2] == 'e' && t[n - 1] == 's') {
    t[n - 3] = 'y';
    return n - 2;
  }
  // "classes" becomes "class"; without this case the plural rule would leave "classe".
  if (n >= 4 && t[n - 4] == 's' && t[n - 3] == 's' && t[n - 2] == 'e' && t[n - 1] == 's') {
    return n - 2;
  }
  // Spares "class", "status" and "basis". The shortened n feeds the next tests, so "meetings"
  // becomes "meeting" and then "meet".
  if (n > 3 && t[n - 1] == 's' && t[n - 2] != 's' && t[n - 2] != 'u' && t[n - 2] != 'i') --n;
  if (n > 5 && t[n - 3] == 'i' && t[n - 2] == 'n' && t[n - 1] == 'g') return n - 3;
  if (n > 4 && t[n - 2] == 'e' && t[n - 1] == 'd') return n - 2;
  return n;
}

// Built on first use and kept. The words are stored in normalised form, so "does" is held as the
// hash of "doe".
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
      set.insert(hashTerm(std::string_view(buffer, normaliseTerm(w, buffer))));
    }
    return set;
  }();
  return terms;
}

}  // namespace

std::size_t normaliseTerm(std::string_view word, char (&buffer)[kMaxTermBytes]) {
  // Longer words are cut to the buffer, so two that differ only beyond kMaxTermBytes count as the
  // same term.
  const std::size_t length = std::min(word.size(), kMaxTermBytes);
  bool ascii = true;
  for (std::size_t i = 0; i < length; ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // One byte outside ASCII turns stemming off for the whole word, as the endings are English;
    // such bytes are copied without case folding.
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    buffer[i] = c;
  }
  return ascii ? stem(buffer, length) : length;
}

TermHash hashTerm(std::string_view term) {
  // Eight bytes at a time with a multiply-xorshift mix, then a final avalanche.
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  // The length is part of the seed because the tail is padded with zeros: "a" and "a" followed by
  // a zero byte load the same word but start from different seeds.
  std::uint64_t h = 0x243F6A8885A308D3ULL ^ term.size();
  const char* p = term.data();
  std::size_t n = term.size();
  while (n >= 8) {
    std::uint64_t w;
    // memcpy allows reads from unaligned addresses. The loaded value follows the machine's byte
    // order, and so does the hash.
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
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
    // Only kept terms count towards the limit, so stop words and repeats use up none of it. Terms
    // stay in order of first appearance.
    if (terms.size() >= limit || isStopTerm(h) || !seen.insert(h).second) return;
    terms.push_back(h);
  });
  return terms;
}

}  // namespace engine
