#pragma once
// Cutting documents into passages small enough to rank and quote one by one.
#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

struct Passage {
  std::size_t document = 0;  // index into the document list
  std::size_t begin = 0;     // byte range inside that document
  std::size_t end = 0;
  std::size_t part = 0;   // 1-based position among the document's passages
  std::size_t parts = 0;  // how many passages the document has
};

// Roughly a long paragraph: big enough to carry an answer with its context, small enough that a
// budget of a few thousand tokens holds a dozen or more of them from different places.
inline constexpr std::size_t kPassageMinBytes = 400;
inline constexpr std::size_t kPassageMaxBytes = 1600;

// Splits one document at paragraph breaks where possible, else at a sentence end, else at white
// space, else (a run with no spaces at all) at a character boundary. Blank stretches are dropped.
// Appends to `out`, numbering parts within the document.
void cutPassages(std::string_view text, std::size_t document, std::vector<Passage>& out);

}  // namespace engine
