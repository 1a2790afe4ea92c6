/*
 * Builds a summary out of a text's own sentences. The text is first split into trimmed byte
 * ranges, then each sentence is reduced to its distinct term hashes, and a word weighs as much as
 * the number of other sentences that use it. Sentences are picked one at a time by score, and
 * every pick lowers the weight of its words before the next round. The picks are only marked in a
 * flag list, so the output follows the text's order and not the order of picking.
 */
#include "summary/extractive_summary.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "ranking/terms.hpp"

namespace engine {
namespace {

// Applied again at every pick: a word found in three sentences starts at 2, then falls to 0.6 and
// 0.18.
constexpr double kCoveredWeight = 0.3;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Takes the word without its last dot, so "e.g." arrives as "e.g". Only a capital counts as an
// initial.
bool isAbbreviation(std::string_view word) {
  static constexpr std::array kAbbreviations{
      "mr",  "mrs",  "ms",  "dr",  "prof", "sr",  "jr",   "st",  "mt",  "no",  "nos",    "vs",
      "etc", "inc",  "ltd", "co",  "corp", "e.g", "i.e",  "cf",  "al",  "fig", "approx", "dept",
      "est", "govt", "jan", "feb", "mar",  "apr", "jun",  "jul", "aug", "sep", "sept",   "oct",
      "nov", "dec",  "rs",  "hon", "sec",  "art", "para", "cl",  "pvt", "llp", "u.s"};
  if (word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z') return true;  // an initial: "J. Smith"
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::find(kAbbreviations.begin(), kAbbreviations.end(), lower) != kAbbreviations.end();
}

// Blank ranges add nothing, so the caller's sentence limit counts real sentences only.
void pushTrimmed(std::string_view text, std::size_t begin, std::size_t end,
                 std::vector<SentenceSpan>& out) {
  while (begin < end && (isSpace(text[begin]) || text[begin] == '\n')) ++begin;
  while (end > begin && (isSpace(text[end - 1]) || text[end - 1] == '\n')) --end;
  if (end > begin) out.push_back({begin, end});
}

std::string_view cutLong(std::string_view sentence, bool& cut) {
  cut = false;
  if (sentence.size() <= kMaxSummarySentenceBytes) return sentence;
  // The search starts at the limit itself, so the part before the space is never longer than the
  // limit.
  std::size_t at = sentence.rfind(' ', kMaxSummarySentenceBytes);
  // A space in the first half would throw away too much; the cut then falls at the limit, moved
  // back over UTF-8 continuation bytes so no character is split.
  if (at == std::string_view::npos || at < kMaxSummarySentenceBytes / 2) {
    at = kMaxSummarySentenceBytes;
    while (at > 0 && (static_cast<unsigned char>(sentence[at]) & 0xC0) == 0x80) --at;
  }
  cut = true;
  return sentence.substr(0, at);
}

}  // namespace

std::vector<SentenceSpan> splitSentences(std::string_view text) {
  std::vector<SentenceSpan> out;
  std::size_t start = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n && out.size() < kMaxSummarySentences; ++i) {
    const char c = text[i];
    if (c == '\n') {
      pushTrimmed(text, start, i, out);
      start = i + 1;
      continue;
    }
    if (c != '.' && c != '!' && c != '?') continue;
    std::size_t end = i + 1;
    while (end < n &&
           (text[end] == '"' || text[end] == '\'' || text[end] == ')' || text[end] == ']' ||
            text[end] == '.' || text[end] == '!' || text[end] == '?')) {
      ++end;
    }
    // No white space follows, as in "3.14" or the first dot of "e.g.", so the sentence goes on.
    if (end < n && !isSpace(text[end]) && text[end] != '\n') continue;
    if (c == '.') {
      std::size_t w = i;
      while (w > start && !isSpace(text[w - 1]) && text[w - 1] != '(') --w;
      if (isAbbreviation(text.substr(w, i - w))) continue;
    }
    pushTrimmed(text, start, end, out);
    start = end;
    // The loop's own increment then lands on `end`.
    i = end - 1;
  }
  // The rest of the text may lack a closing mark; after a full list it is left out.
  if (out.size() < kMaxSummarySentences) pushTrimmed(text, start, n, out);
  return out;
}

std::string summarise(std::string_view text, std::size_t count) {
  const auto spans = splitSentences(text);
  if (spans.empty() || count == 0) return {};

  // Each sentence's distinct meaningful words, and in how many sentences each word occurs.
  std::vector<std::vector<TermHash>> terms(spans.size());
  std::unordered_map<TermHash, double> weight;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    forEachTerm(text.substr(spans[i].begin, spans[i].end - spans[i].begin), [&](TermHash h) {
      if (isStopTerm(h)) return;
      // Repeats inside one sentence count once, so the weight is a number of sentences.
      if (std::find(terms[i].begin(), terms[i].end(), h) != terms[i].end()) return;
      terms[i].push_back(h);
      weight[h] += 1;
    });
  }
  // A word shared with other sentences is what the text is about; a word of one sentence only
  // says nothing about centrality.
  for (auto& [term, w] : weight) w -= 1;

  std::vector<bool> chosen(spans.size(), false);
  const std::size_t wanted = std::min(count, spans.size());
  for (std::size_t picked = 0; picked < wanted; ++picked) {
    std::size_t best = spans.size();
    // With a strict comparison against 0, a sentence sharing no word is never picked in this loop.
    double bestScore = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (chosen[i] || terms[i].empty()) continue;
      double sum = 0;
      for (TermHash h : terms[i]) sum += weight[h];
      // The root tempers length: a sum of 4 scores 2 over four words but 1 over sixteen.
      const double score = sum / std::sqrt(static_cast<double>(terms[i].size()));
      if (score > bestScore) {  // ties go to the earlier sentence
        bestScore = score;
        best = i;
      }
    }
    if (best == spans.size()) break;
    chosen[best] = true;
    // What is already said counts for less, so the next sentence adds something new.
    for (TermHash h : terms[best]) weight[h] *= kCoveredWeight;
  }
  // Sentences without any meaningful word are only taken when nothing better is left.
  std::size_t have = static_cast<std::size_t>(std::count(chosen.begin(), chosen.end(), true));
  // Fills up in text order, also with sentences that scored 0.
  for (std::size_t i = 0; i < spans.size() && have < wanted; ++i) {
    if (!chosen[i]) {
      chosen[i] = true;
      ++have;
    }
  }

  std::string out;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!chosen[i]) continue;
    bool cut = false;
    const std::string_view sentence =
        cutLong(text.substr(spans[i].begin, spans[i].end - spans[i].begin), cut);
    if (!out.empty()) out.push_back(' ');
    out.append(sentence);
    if (cut) out.append("…");
  }
  return out;
}

}  // namespace engine
