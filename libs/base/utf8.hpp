#pragma once
// Strict UTF-8: checking, repair and small helpers. Strict means no overlong forms, no
// surrogates and nothing above U+10FFFF, as a JSON parser reads it. Pure functions, any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline::base {

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// The bytes with each malformed sequence (a bad lead byte with its stray continuation bytes)
// replaced by one U+FFFD; well-formed input comes back unchanged.
std::string repairUtf8(std::string_view bytes);

// `bytes` itself when well-formed, else its repair kept in `storage`: no copy on the common path.
std::string_view validUtf8(std::string_view bytes, std::string& storage);

// The code point that starts at `at`, moving `at` past it; a malformed sequence reads as
// U+FFFD and moves one byte.
std::uint32_t readCodePoint(std::string_view utf8, std::size_t& at);

// Appends one code point; surrogates and values past U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// The number of code points in well-formed UTF-8 (characters, not bytes).
std::size_t countCodePoints(std::string_view utf8);

// The length of well-formed UTF-8 in UTF-16 code units, as a web page counts a string's length
// (a character past U+FFFF is two).
std::size_t countUtf16Units(std::string_view utf8);

}  // namespace tessaline::base
