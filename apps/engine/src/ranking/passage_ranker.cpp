#include "ranking/passage_ranker.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// A small open-addressing table from term hash to query-term slot. The question has few terms,
// and this lookup runs once per word of every document, so it must not allocate or chase lists.
class QueryTermTable {
 public:
  explicit QueryTermTable(const std::vector<TermHash>& terms) {
    std::size_t capacity = 16;
    while (capacity < terms.size() * 4) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (std::size_t i = 0; i < terms.size(); ++i) {
      std::size_t at = terms[i] & mask_;
      while (slots_[at].used) at = (at + 1) & mask_;
      slots_[at] = Slot{terms[i], static_cast<std::uint32_t>(i), true};
    }
  }

  // The term's slot, or -1 when it is not in the question.
  int find(TermHash h) const {
    std::size_t at = h & mask_;
    while (slots_[at].used) {
      if (slots_[at].hash == h) return static_cast<int>(slots_[at].index);
      at = (at + 1) & mask_;
    }
    return -1;
  }

 private:
  struct Slot {
    TermHash hash = 0;
    std::uint32_t index = 0;
    bool used = false;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

constexpr double kK1 = 1.2;
constexpr double kB = 0.75;

}  // namespace

std::vector<RankedPassage> rankPassages(const std::vector<std::string_view>& documents,
                                        const std::vector<Passage>& passages,
                                        const std::vector<TermHash>& queryTerms) {
  const std::size_t n = passages.size();
  const std::size_t q = queryTerms.size();
  std::vector<RankedPassage> ranked(n);
  for (std::size_t i = 0; i < n; ++i) ranked[i].index = i;
  if (n == 0) return ranked;

  // One pass over all text: each passage's length and its counts of the question's terms.
  const QueryTermTable table(queryTerms);
  std::vector<std::uint32_t> counts(n * q, 0);
  std::vector<std::uint32_t> lengths(n, 0);
  std::vector<std::uint32_t> documentFrequency(q, 0);
  double totalLength = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Passage& p = passages[i];
    const std::string_view text = documents[p.document].substr(p.begin, p.end - p.begin);
    std::uint32_t* row = counts.data() + i * q;
    std::uint32_t length = 0;
    forEachTerm(text, [&](TermHash h) {
      ++length;
      if (q == 0) return;
      const int slot = table.find(h);
      if (slot >= 0) ++row[slot];
    });
    lengths[i] = length;
    totalLength += length;
    for (std::size_t t = 0; t < q; ++t) {
      if (row[t] > 0) ++documentFrequency[t];
    }
  }
  if (q == 0) return ranked;

  const double average = std::max(1.0, totalLength / static_cast<double>(n));
  std::vector<double> idf(q);
  for (std::size_t t = 0; t < q; ++t) {
    const double df = documentFrequency[t];
    idf[t] = std::log(1.0 + (static_cast<double>(n) - df + 0.5) / (df + 0.5));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t* row = counts.data() + i * q;
    const double norm = kK1 * (1.0 - kB + kB * lengths[i] / average);
    double score = 0;
    for (std::size_t t = 0; t < q; ++t) {
      if (row[t] == 0) continue;
      const double tf = row[t];
      score += idf[t] * tf * (kK1 + 1.0) / (tf + norm);
    }
    ranked[i].score = score;
  }
  std::stable_sort(
      ranked.begin(), ranked.end(),
      [](const RankedPassage& a, const RankedPassage& b) { return a.score > b.score; });
  return ranked;
}

}  // namespace engine
