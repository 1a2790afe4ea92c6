#pragma once
// Reads one file the person chose into text, whatever its format.
#include <string>

#include "documents/extracted_text.hpp"

namespace engine::documents {

// Throws ReadingFailure with a sentence for the person when the file cannot be read: it is
// missing, a folder, not readable, empty, over 200 MB, damaged, password-protected, of an
// unknown kind, or unpacks to far more than a document could hold.
ExtractedDocument extractDocument(const std::string& path, bool allowOcr);

}  // namespace engine::documents
