/*
 * Parses placeholders, finds them in text, and builds the filed form that carries a tag derived
 * from a document id. Parsing is strict and works on one whole candidate; the scan only cuts
 * candidates out of the text and leaves the decision to the parser.
 */
#include "privacy/placeholders.hpp"

#include <openssl/sha.h>

#include <algorithm>

#include "base/hex.hpp"

namespace tessaline {

namespace {

bool upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<PlaceholderParts> parsePlaceholder(std::string_view text) {
  // Shortest form: "[A_000]".
  if (text.size() < 7 || text.front() != '[' || text.back() != ']') return std::nullopt;
  // Read from the end, since the label may itself contain underscores: "[PERSON_2_001]" gives an
  // inner text of 12 characters with "_" at index 8, so the label is "PERSON_2" and the digits are
  // "001".
  std::string_view inner = text.substr(1, text.size() - 2);
  if (inner.size() < 5 || inner[inner.size() - 4] != '_') return std::nullopt;
  std::string_view digits = inner.substr(inner.size() - 3);
  if (!std::all_of(digits.begin(), digits.end(), digit)) return std::nullopt;
  std::string_view label = inner.substr(0, inner.size() - 4);
  if (label.empty() || !upper(label.front())) return std::nullopt;
  bool partOpen = false;  // whether the current part has at least one character
  for (char c : label) {
    if (c == '_') {
      if (!partOpen) return std::nullopt;
      partOpen = false;
    } else if (upper(c) || digit(c)) {
      partOpen = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses a label ending in an underscore: "[A__001]" leaves the label "A_", whose last part is
  // empty.
  if (!partOpen) return std::nullopt;
  return PlaceholderParts{std::string(label), std::string(digits)};
}

std::vector<std::string> collectPlaceholders(std::string_view text) {
  std::vector<std::string> found;
  size_t at = 0;
  while ((at = text.find('[', at)) != std::string_view::npos) {
    size_t close = text.find(']', at);
    if (close == std::string_view::npos) break;
    std::string_view piece = text.substr(at, close - at + 1);
    if (parsePlaceholder(piece)) {
      found.emplace_back(piece);
      at = close + 1;
    } else {
      // Moving on by one character finds a placeholder behind a stray bracket: in "[x [A_001]" the
      // first piece fails and the second "[" then matches.
      at += 1;
    }
  }
  std::sort(found.begin(), found.end());
  // std::unique drops only neighbouring repeats, so the sort has to come first.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::string documentTag(std::string_view documentId) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(documentId.data()), documentId.size(), digest);
  return base::lowercaseHex(std::span(digest).first(6));
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` matches at every position, so the loop below would not end.
  if (from.empty()) return;
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

// A tag containing a lowercase letter makes the result fail parsePlaceholder, so a later scan does
// not collect it again.
std::string filedPlaceholder(const PlaceholderParts& parts, std::string_view tag) {
  return "[" + parts.label + "_" + std::string(tag) + "_" + parts.digits + "]";
}

}  // namespace tessaline
