#pragma once
// The privacy scanner: finds what is sensitive in a text. Stateless; the scan store
// (scan_store.hpp) turns findings into placeholders and keeps each scan's mapping.
//
// Other engine modules (documents, context) use it like this:
//
//   using namespace engine::privacy;
//   ScanOptions options{modeFromParam(params["mode"]), termsFromParam(params["protectedTerms"])};
//   Json result = ScanStore::shared().scan(text, options);          // a ScanResult, new scanId
//   Json verdict = verifyOutbound(text);                            // a VerificationVerdict
//
// Every function here is safe to call from any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/method_table.hpp"

namespace engine::privacy {

// The check levels, in the engine's vocabulary ("fast", "standard", "highSecurity", "enterprise").
enum class Mode { fast, standard, highSecurity, enterprise };

std::optional<Mode> modeFromName(std::string_view name);
std::string_view modeName(Mode mode);

// Reads a `mode` parameter: absent or null means "standard"; anything else that is not one of the
// four names throws MethodError with a sentence for the person.
Mode modeFromParam(const Json& value);

// Reads a `protectedTerms` parameter: absent or null is empty; otherwise a list of strings (terms
// are trimmed, empty ones dropped, invalid UTF-8 repaired). Anything else throws MethodError.
std::vector<std::string> termsFromParam(const Json& value);

// A value already hidden in the documents of the scan's scope, with the placeholder those
// documents carry for it and its category: wherever it appears it is replaced by that
// placeholder, so the model sees one value under one name, counted as what it is.
struct KnownValue {
  std::string value;
  std::string placeholder;  // e.g. "[PERSON_662d33148cff_001]"
  std::string category;     // "person"; an unknown one counts as "customRule"
};

namespace detail {
struct CompiledTerms;
}

// A scope's known values made ready to match once, and shared by every scan that uses them: a
// place with thousands of documents holds hundreds of thousands of values, too many to sort,
// index and compile for every question. Immutable once made; safe to share between threads.
class KnownValueSet {
 public:
  explicit KnownValueSet(std::vector<KnownValue> values);
  ~KnownValueSet();
  KnownValueSet(const KnownValueSet&) = delete;
  KnownValueSet& operator=(const KnownValueSet&) = delete;

  const std::vector<KnownValue>& values() const { return values_; }
  // The first of the values equal to `lowered` once ASCII letters are lowered, or null.
  const KnownValue* firstLowered(const std::string& lowered) const;
  // Null when there are no values.
  const detail::CompiledTerms* matcher() const { return matcher_.get(); }

 private:
  std::vector<KnownValue> values_;
  std::unordered_map<std::string, std::size_t> byLowered_;
  std::shared_ptr<const detail::CompiledTerms> matcher_;
};

struct ScanOptions {
  Mode mode = Mode::standard;
  // The person's hidden words: always applied whatever the mode, matched without regard to case
  // on word boundaries, longest first. Category "customRule".
  std::vector<std::string> protectedTerms;
  // Matched like hidden words, in every mode. Null: none.
  std::shared_ptr<const KnownValueSet> knownValues;
};

// The detector name of known values' findings.
inline constexpr std::string_view kKnownValueDetector = "rules.knownValue";

// Reads a `knownValues` parameter: absent or null is none (null); otherwise a list of objects
// with string members `value`, `placeholder` and `category` (values are trimmed; values of two
// characters or fewer, and placeholders that are empty, are dropped), made into a set; a list
// left empty is none. Anything else throws MethodError.
std::shared_ptr<const KnownValueSet> knownValuesFromParam(const Json& value);

// The engine's own constant for a category name, or "customRule" for one it does not know.
std::string_view knownCategory(std::string_view category);

// Largest text accepted by one scan, in bytes.
inline constexpr std::size_t kMaxTextBytes = 64u * 1024u * 1024u;

// One sensitive value found in a text. Offsets are byte offsets into the (UTF-8) text. The
// category and detector names are the engine's own constants: they outlive every finding.
struct Finding {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view category;  // a detector category ("email", "person", "customRule", ...)
  double confidence = 0;
  std::string_view detector;  // what found it, e.g. "pattern.email", "gazetteer.person"
  bool uncertain = false;  // true when the engine is unsure: routed to needsReview in strict modes
};

// Finds sensitive values in `text` (which must be valid UTF-8; see repairUtf8). Findings are
// sorted by start and never overlap. `protect` spans (byte ranges) are left alone: the store
// passes the placeholders already present in a text so a rescan never hides them again.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};
// A finding that stands for a value found elsewhere in the same text ("Ms Iyer" for "Meera
// Iyer", an OCR'd "lyer"): the finding starting at `start` takes the placeholder of `canonical`
// (a view into the text). Sorted by start.
struct SameAs {
  std::size_t start = 0;
  std::string_view canonical;
};
std::vector<Finding> findSensitive(std::string_view text, const ScanOptions& options,
                                   const std::vector<Span>& protect = {},
                                   std::vector<SameAs>* sameAs = nullptr);

// The same findings packed into 16 bytes each, for texts with millions of them (the scan store
// keeps one per finding): the category and detector as numbers (findingName), the confidence in
// hundredths as a ScanResult gives it, and whether the finding is doubtful (uncertain, or a
// confidence under 0.8: what strict modes send to review).
struct PackedFinding {
  std::uint32_t start;
  std::uint32_t end;
  std::int16_t hundredths;
  std::uint8_t category;
  std::uint8_t detector;
  bool doubtful;
};
std::vector<PackedFinding> findSensitivePacked(std::string_view text, const ScanOptions& options,
                                               const std::vector<Span>& protect = {},
                                               std::vector<SameAs>* sameAs = nullptr);

// Category and detector names by number, and back (numbers are given out as names are first
// seen; a name is one of the scanner's constants).
std::uint8_t findingNameIndex(std::string_view name);
std::string_view findingName(std::uint8_t index);

// The names of the detectors a mode runs, as reported in ScanResult.routing.detectorsUsed.
std::vector<std::string> detectorsUsed(Mode mode, bool withProtectedTerms);

// Re-checks a text that is about to leave (VerificationVerdict): "blocked" with mayTransmit false
// when a credential or private key is still in clear; "needsReview" (mayTransmit true) when other
// structured values are in clear; otherwise "allowed". Placeholders are not counted.
Json verifyOutbound(std::string_view text);

// The label a category's placeholders carry ("email" -> "EMAIL", "organization" -> "ORG", ...).
std::string_view placeholderLabel(std::string_view category);

// True when `token` follows the placeholder grammar: "[" LABEL "_" three digits "]", where LABEL
// is one or more "_"-joined parts of A-Z and 0-9 and the first part starts with a letter.
bool isPlaceholder(std::string_view token);

// True for a stored document's placeholder: "[" LABEL "_" twelve lowercase hex digits "_" DDD
// "]" (the document's tag inside it). Chat scans carry them for values already hidden in the
// scope's documents, and the context's passages carry them.
bool isDocumentPlaceholder(std::string_view token);

}  // namespace engine::privacy
