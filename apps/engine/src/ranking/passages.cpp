/*
 * Walks a document from front to back: cutPassages skips white space, asks chooseEnd for the next
 * cut, trims the tail and carries on from the cut. Passages are byte ranges into the text, not
 * copies, and are numbered once the document is finished.
 */
#include "ranking/passages.hpp"

namespace engine {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
}

// Where in text[from, to) the passage starting at `from` should end (exclusive).
std::size_t chooseEnd(std::string_view text, std::size_t from) {
  // A remainder of at most kPassageMaxBytes is taken whole, even when it is shorter than the
  // minimum.
  const std::size_t hardEnd = from + kPassageMaxBytes;
  if (hardEnd >= text.size()) return text.size();
  const std::size_t softStart = from + kPassageMinBytes;
  const std::string_view window = text.substr(softStart, hardEnd - softStart);

  // The last break in the window wins, making the passage as long as it can be: from 0, with blank
  // lines at 500 and 1200, the cut falls at 1200.
  if (auto p = window.rfind("\n\n"); p != std::string_view::npos) return softStart + p;
  // Stops at 1 because each step also reads the byte before; the cut keeps the punctuation and
  // leaves the space.
  for (std::size_t i = window.size(); i-- > 1;) {
    const char c = window[i - 1];
    if ((c == '.' || c == '?' || c == '!' || c == ';') && isSpace(window[i])) {
      return softStart + i;
    }
  }
  if (auto p = window.rfind('\n'); p != std::string_view::npos) return softStart + p;
  for (std::size_t i = window.size(); i-- > 0;) {
    if (isSpace(window[i])) return softStart + i;
  }
  // No white space at all: cut before a UTF-8 continuation byte never falls inside a character.
  std::size_t cut = hardEnd;
  while (cut > softStart && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

void cutPassages(std::string_view text, std::size_t document, std::vector<Passage>& out) {
  const std::size_t first = out.size();
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    if (pos >= text.size()) break;
    std::size_t end = chooseEnd(text, pos);
    std::size_t trimmed = end;
    while (trimmed > pos && isSpace(text[trimmed - 1])) --trimmed;
    out.push_back(Passage{document, pos, trimmed, 0, 0});
    // The cut lies beyond `pos`, so the loop moves forward each time.
    pos = end;
  }
  // `out` may already hold other documents' passages, so counting starts at `first`.
  const std::size_t parts = out.size() - first;
  for (std::size_t i = first; i < out.size(); ++i) {
    out[i].part = i - first + 1;
    out[i].parts = parts;
  }
}

}  // namespace engine
