#pragma once
// BM25 ranking of passages against a question.
#include <string_view>
#include <vector>

#include "ranking/passages.hpp"
#include "ranking/terms.hpp"

namespace engine {

struct RankedPassage {
  std::size_t index = 0;  // into the passage list
  double score = 0;       // 0 when the passage shares no term with the question
};

// Scores every passage (k1 = 1.2, b = 0.75, passage length in terms) and returns them best first;
// equal scores keep document order, so a question with no useful terms reads documents in order.
std::vector<RankedPassage> rankPassages(const std::vector<std::string_view>& documents,
                                        const std::vector<Passage>& passages,
                                        const std::vector<TermHash>& queryTerms);

}  // namespace engine
