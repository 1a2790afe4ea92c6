#include "base/quoted_prefix.hpp"

namespace tessaline::base {

std::string quotedPrefix(std::string_view text, std::size_t maxCharacters) {
  std::size_t end = 0;
  std::size_t characters = 0;
  while (end < text.size()) {
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && characters++ == maxCharacters)
      break;
    ++end;
  }
  std::string out;
  out.reserve(end + 5);
  out += '"';
  out.append(text.substr(0, end));
  if (end < text.size()) out += "\xE2\x80\xA6";  // …
  out += '"';
  return out;
}

}  // namespace tessaline::base
