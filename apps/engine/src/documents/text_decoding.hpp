#pragma once
// Turns the bytes of a text file into UTF-8, whatever it was saved as.
#include <optional>
#include <string>
#include <string_view>

namespace engine::documents {

struct DecodedText {
  std::string text;      // UTF-8
  std::string encoding;  // "utf-8", "utf-16le", "utf-16be", "utf-32le", "utf-32be", "windows-1252"
  std::size_t droppedBytes = 0;  // stray zero bytes left out of an otherwise ordinary text
};

// Byte-order marks decide first; without one, UTF-16 is recognised by its pattern of zero
// bytes, valid UTF-8 is taken as UTF-8, and anything else is read as Windows-1252 (a
// superset of Latin-1), which never fails. Returns nothing for bytes that are not text
// (many zero bytes that are not UTF-16, or many control characters).
std::optional<DecodedText> decodeText(std::string_view bytes);

// At least how many bytes of UTF-8 decodeText would make of `bytes`, found without decoding
// them, so a text far too long to read is refused before it is copied.
std::size_t decodedSizeAtLeast(std::string_view bytes);

// Decodes with a named character set (from an HTML meta tag or an RTF code page); returns
// nothing for a character set this reader does not know.
std::optional<std::string> decodeWithCharset(std::string_view bytes, std::string_view charset);

// Windows-1252 byte to code point (undefined bytes map to the same-valued C1 control).
char32_t windows1252ToCodePoint(unsigned char byte);

}  // namespace engine::documents
