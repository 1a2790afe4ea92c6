#pragma once
// Extractive summaries: the sentences of a text that best cover what it is about, kept in the
// text's own order and wording. Runs locally in one pass over the text, with no model.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sentence's byte range in the text.
struct SentenceSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Splits at line breaks and after ".", "!", "?" (and closing quotes or brackets) followed by
// white space, except after common abbreviations ("Dr.", "e.g.", "Ltd.") and single initials.
// Spans are trimmed; blank ones are dropped.
std::vector<SentenceSpan> splitSentences(std::string_view text);

// The `count` most central sentences (those sharing the most words with the rest of the text,
// words already covered by a chosen sentence counting for less, so the summary does not repeat
// itself), joined by one space in the order they appear. A sentence longer than
// kMaxSummarySentenceBytes is cut at a word boundary and ends with "…".
std::string summarise(std::string_view text, std::size_t count);

inline constexpr std::size_t kMaxSummarySentenceBytes = 2000;
// Only the first this many sentences of a very long text are considered.
inline constexpr std::size_t kMaxSummarySentences = 20000;

}  // namespace engine
