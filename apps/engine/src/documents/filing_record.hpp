#pragma once
// The filing record a document scan hands to the native host when the person keeps the
// document: its details, its sanitised text and the originals behind exactly the
// placeholders that occur in that text.
#include <string>
#include <string_view>
#include <vector>

#include "protocol/method_table.hpp"

namespace engine::documents {

struct FilingEntry {
  std::string placeholder;
  std::string original;
  std::string category;
};

// The placeholders in a text, sorted and without duplicates, found the way the host finds
// them: from each "[" to the first "]" after it, kept when the piece follows the placeholder
// grammar.
std::vector<std::string> placeholdersIn(std::string_view text);

// The entries for exactly the placeholders in `sanitisedText`: the scan's own rows for those
// it gave out (in the scan's order), and for placeholder-shaped text that was already in the
// document, a row mapping it to itself, so that the stored map still covers every placeholder
// and restoring gives back the document's own words.
std::vector<FilingEntry> filingEntries(std::string_view sanitisedText,
                                       const std::vector<FilingEntry>& scanEntries);

// {document: {filename, sha256, sizeBytes, characterCount, usedOcr, termsScope},
//  sanitisedText, entries: [{placeholder, original, category}]}
Json filingRecord(const Json& document, const Json& termsScope, const std::string& sanitisedText,
                  const std::vector<FilingEntry>& entries);

}  // namespace engine::documents
