#pragma once
// The placeholder grammar: "[" LABEL "_" three digits "]", the label one or more "_"-joined
// parts of A-Z and 0-9, the first part beginning with a letter. Everything else in square
// brackets is ordinary text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

struct PlaceholderParts {
  std::string label;   // e.g. "ORG" or "PERSON_2"
  std::string digits;  // exactly three
};

std::optional<PlaceholderParts> parsePlaceholder(std::string_view text);

// The placeholders in `text` by the filing scan: from each "[" to the first "]" after it;
// a piece that follows the grammar is kept and the scan goes on after it, otherwise it goes on
// from the character after the "[". Sorted, without duplicates.
std::vector<std::string> collectPlaceholders(std::string_view text);

// The first 12 lowercase hex digits of SHA-256 over the document id's UTF-8 bytes.
std::string documentTag(std::string_view documentId);

// Replaces every occurrence of `from` in `text` with `to`, left to right, never rescanning
// what was put in.
void replaceAll(std::string& text, std::string_view from, std::string_view to);

// "[LABEL_NNN]" → "[LABEL_<tag>_NNN]".
std::string filedPlaceholder(const PlaceholderParts& parts, std::string_view tag);

}  // namespace tessaline
