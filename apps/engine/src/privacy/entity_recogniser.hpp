#pragma once
// People, organisations and places found by the installed learned recogniser
// (recogniser/installed_recogniser.hpp), as scanner findings. Runs in standard mode and
// stricter; with no recogniser installed it finds nothing and the scan says names may be missed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/scanner.hpp"

namespace engine::privacy::detail {

// Appends the recogniser's spans with their confidence; spans it is unsure of are marked
// uncertain. Placeholders already in the text are never read as names. In a long request it
// reports its windows as progress ("part") and honours a stop (throws progress::Stopped).
void findEntities(std::string_view text, Mode mode, std::vector<Finding>& out);

// Tells the recogniser that the lines of a scan's sanitised output need no reading again: every
// name it found in them is a placeholder now. A document's passages reach later questions in
// this form.
void entitiesChecked(std::string_view sanitised, Mode mode);

// The sentence a scan in `mode` carries in its `degraded` list while names are checked by the
// rules alone, or none.
std::optional<std::string> entityRecogniserNote(Mode mode);

}  // namespace engine::privacy::detail
