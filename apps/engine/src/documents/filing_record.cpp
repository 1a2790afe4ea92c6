/*
 * Finds the placeholders in a sanitised text, pairs each with one original and packs the result as
 * JSON. The sorted list from placeholdersIn drives filingEntries, whose rows can then be passed to
 * filingRecord. Scan rows whose placeholder no longer occurs in the text are left out.
 */
#include "documents/filing_record.hpp"

#include <algorithm>
#include <set>

#include "privacy/scanner.hpp"

namespace engine::documents {

std::vector<std::string> placeholdersIn(std::string_view text) {
  std::set<std::string> found;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = text.find('[', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find(']', open);
    // With no "]" after this "[", later ones cannot be closed either, so the search ends.
    if (close == std::string_view::npos) break;
    const std::string_view piece = text.substr(open, close - open + 1);
    if (privacy::isPlaceholder(piece)) {
      found.emplace(piece);
      pos = close + 1;
    } else {
      // Moves one character on, not past the "]", so an inner bracket gets its turn: in "[a [b]"
      // the piece "[a [b]" is tested first, then "[b]".
      pos = open + 1;
    }
  }
  return {found.begin(), found.end()};
}

std::vector<FilingEntry> filingEntries(std::string_view sanitisedText,
                                       const std::vector<FilingEntry>& scanEntries) {
  const std::vector<std::string> present = placeholdersIn(sanitisedText);
  std::set<std::string> covered;
  std::vector<FilingEntry> out;
  for (const auto& e : scanEntries) {
    // The binary search depends on placeholdersIn returning its list sorted.
    if (!std::binary_search(present.begin(), present.end(), e.placeholder)) continue;
    // If the scan lists a placeholder twice, the first row wins.
    if (!covered.insert(e.placeholder).second) continue;
    out.push_back(e);
  }
  for (const auto& p : present) {
    if (covered.count(p) == 0) out.push_back(FilingEntry{p, p, "unknown"});
  }
  return out;
}

Json filingRecord(const Json& document, const Json& termsScope, const std::string& sanitisedText,
                  const std::vector<FilingEntry>& entries) {
  Json doc = Json::object();
  for (const char* key : {"filename", "sha256", "sizeBytes", "characterCount", "usedOcr"}) {
    // A missing detail is written as null, so the record has the same keys each time.
    doc[key] = document.value(key, Json());
  }
  doc["termsScope"] = termsScope;
  Json rows = Json::array();
  for (const auto& e : entries) {
    rows.push_back(
        Json{{"placeholder", e.placeholder}, {"original", e.original}, {"category", e.category}});
  }
  return Json{{"document", std::move(doc)}, {"sanitisedText", sanitisedText}, {"entries", rows}};
}

}  // namespace engine::documents
