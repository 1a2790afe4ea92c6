#pragma once
// The detectors behind findSensitive. Each appends its findings (possibly overlapping) to `out`;
// the scanner resolves overlaps and applies the mode's thresholds.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/scanner.hpp"

namespace engine::privacy::detail {

// Credentials, contact data, financial data, national IDs, addresses, links, dates, amounts and
// case numbers: regular expressions run in one pass, each hit checked by its validator.
void findPatterns(std::string_view text, Mode mode, std::vector<Finding>& out);

// Numbers in a table's account column ("Name | Account | Phone", a heading on its own line
// above the rows), in every mode.
void findColumnValues(std::string_view text, std::vector<Finding>& out);

// The person's hidden words: case-insensitive, on word boundaries.
void findTerms(std::string_view text, const std::vector<std::string>& terms,
               std::vector<Finding>& out);

// Values already hidden in the scope's documents: like hidden words, each with its own category
// (detector "rules.knownValue"); the scan store gives them their documents' placeholders.
void findKnownValues(std::string_view text, const KnownValueSet* known, std::vector<Finding>& out);

// A list of hidden words compiled for matching (term_matcher.cpp); `terms` in any order, with
// repeats. Known-value sets hold theirs; hidden words keep a few recent lists compiled.
std::shared_ptr<const CompiledTerms> compileTermsOnce(const std::vector<std::string>& terms);

// After overlaps are resolved, over every detector's findings (`kept`: sorted by start,
// disjoint): a place or name found beside the words that make it an institution's name ("Truro
// Crown Court", "HM Prison Wakefield", "Sąd Rejonowy w Lublinie") is widened to the whole name, an
// organisation (detector "rules.institution"); name findings inside it go. Keeps `kept` sorted and
// disjoint; `protect` spans and other kinds of finding are never widened over.
void widenInstitutions(std::string_view text, std::vector<Finding>& kept,
                       const std::vector<Span>& protect);

// Whether a capitalised word says what kind of institution a name is ("Court", "Amtsgericht",
// "Sparkasse", "Sąd", "Mahkemesi").
bool namesInstitutionKind(std::string_view word);

// After overlaps are resolved, over every detector's findings (`kept`: sorted by start,
// disjoint): each later mention of a value found once, a hidden person's surname on its own,
// and names read with OCR's usual confusions (I/l/1, O/0, rn/m). Adds findings to `kept`
// (keeping it sorted and disjoint; an OCR match may take the place of findings inside it) and
// says in `sameAs` which ones stand for a value found elsewhere. `protect` spans stay alone.
void addMentions(std::string_view text, std::vector<Finding>& kept,
                 const std::vector<Span>& protect, std::vector<SameAs>& sameAs);

// People, organisations and places from gazetteers and rules (standard mode and stricter).
void findNames(std::string_view text, Mode mode, std::vector<Finding>& out);

// Organisations, places, street addresses and people written in Devanagari, by the words around
// them (what a body is, a house number and street word, a family name, a letter's closing);
// standard mode and stricter.
void findDevanagariNames(std::string_view text, std::vector<Finding>& out);

// Postal addresses by their shape: a postcode and the address lines before it, across commas
// and line breaks, back to a house number, unit or street line (standard mode and stricter).
void findAddresses(std::string_view text, std::vector<Finding>& out);

// Which regular-expression engine runs the patterns. Hyperscan when the engine was built with it;
// RE2 otherwise. Selectable so the benchmark can measure both.
enum class PatternBackend { hyperscan, re2 };
bool hyperscanAvailable();
void setPatternBackend(PatternBackend backend);
PatternBackend patternBackend();

// Shared text helpers.
inline bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
inline bool isWordByte(char c) {
  return isAsciiAlnum(c) || c == '_' || (static_cast<unsigned char>(c) >= 0x80);
}
inline char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// `word` in lower case: ASCII, and the Latin capitals with marks of the product's languages
// (Ä, Ą, Ł, Ś, Ş, İ...); other bytes as they are.
std::string lowerLatin(std::string_view word);

// True when one of `words` (lower case) occurs in the `window` bytes before `pos`.
bool contextBefore(std::string_view text, std::size_t pos, std::size_t window,
                   std::initializer_list<std::string_view> words);

}  // namespace engine::privacy::detail
