/*
 * Scans UTF-8 text one code point at a time against fixed ranges, so a control or hidden character
 * is matched by its decoded value, not by its bytes.
 */
#include "command_runner/command_text.hpp"

#include "base/utf8.hpp"

namespace tessaline {

bool isHiddenCharacter(std::uint32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF ||
         c == 0x00AD || c == 0x061C || c == 0x180E;
}

std::optional<std::uint32_t> firstControlCharacter(std::string_view utf8) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    // The loop ends only because readCodePoint moves `at` past what it read.
    const std::uint32_t c = base::readCodePoint(utf8, at);
    if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F)) return c;
  }
  return std::nullopt;
}

bool hasHiddenCharacter(std::string_view utf8) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    if (isHiddenCharacter(base::readCodePoint(utf8, at))) return true;
  }
  return false;
}

}  // namespace tessaline
