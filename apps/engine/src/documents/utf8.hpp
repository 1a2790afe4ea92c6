#pragma once
// Small UTF-8 helpers shared by the document readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::documents {

// Appends one code point as UTF-8; surrogates and out-of-range values become U+FFFD.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view bytes);

// Replaces every malformed sequence with U+FFFD so the text can always be sent as JSON.
std::string makeValidUtf8(std::string_view bytes);

// Number of code points in well-formed UTF-8.
std::size_t countCodePoints(std::string_view utf8);

// Makes extracted text uniform: "\n" line ends, no control characters other than tab and
// line feed, well-formed UTF-8, no trailing blank space at the end.
std::string tidyExtractedText(std::string_view text);

}  // namespace engine::documents
