#pragma once
// Placeholders as they come back in a model's answer. The privacy layer writes "[LABEL_001]"
// (the label one or more "_"-joined parts of A-Z and 0-9, the first beginning with a letter; a
// filed document's placeholder carries its twelve-hex-digit tag as the label's last part,
// "[EMAIL_3fa2b1c0d4e5_001]"). Models mostly copy them exactly, but small and local ones also
// write them altered in ways that still say plainly which placeholder is meant:
//   - between white square brackets: "⟦PERSON_001⟧"
//   - in another case: "[person_001]", "[Person_001]"
//   - with spaces for the underscores: "[PERSON 001]", "[Account Number 002]"
//   - with one or both brackets lost: "PERSON_001", "[PERSON_001", "Person 001]"
// A form with no bracket at all counts only with its underscores ("PERSON_001", never
// "person 001"), and only as a whole word, so ordinary prose and identifiers are left alone.
// Nothing else is read as a placeholder: no other digits count ("[PERSON_1]"), and a label
// without its number ("[PERSON]") says nothing about which value was meant.
//
// Pure functions; safe from any thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::base {

// True when `token` is a placeholder exactly as the privacy layer writes it: "[LABEL_001]".
bool isPlainPlaceholder(std::string_view token);
// True for a filed document's placeholder: "[LABEL_<twelve lowercase hex digits>_001]".
bool isFiledPlaceholder(std::string_view token);
// Either of the two.
bool isPlaceholderToken(std::string_view token);

enum class PlaceholderForm {
  exact,          // "[PERSON_001]"
  whiteBrackets,  // "⟦PERSON_001⟧"
  altered,        // any of the altered forms above
};

struct FoundPlaceholder {
  std::size_t begin = 0;  // byte span in the text
  std::size_t end = 0;
  std::string placeholder;  // as the privacy layer writes it
  PlaceholderForm form = PlaceholderForm::exact;
};

// Every placeholder written whole in `text` (known or not), as the filing scan finds them: from
// each "[" to the first "]" after it, kept when it is a placeholder and passed over by one
// character otherwise; with `whiteBrackets`, "⟦LABEL_001⟧" too, reported as "[LABEL_001]".
// `visit` gets the span, the placeholder and its form (exact or whiteBrackets).
void eachWrittenPlaceholder(
    std::string_view text, bool whiteBrackets,
    const std::function<void(std::size_t begin, std::size_t end, const std::string& placeholder,
                             PlaceholderForm form)>& visit);

// The placeholders of `text` that `known` accepts, in order and without overlaps. Exact and
// white-bracket forms are found as the filing scan finds them: from each opening bracket to the
// first closing one. Altered forms are looked for only outside those, and an altered form is
// reported only when `known` accepts the placeholder it names, so a stretch of text that could
// name several things is never taken for one the caller does not have.
std::vector<FoundPlaceholder> findPlaceholders(
    std::string_view text, const std::function<bool(std::string_view placeholder)>& known);

}  // namespace tessaline::base
