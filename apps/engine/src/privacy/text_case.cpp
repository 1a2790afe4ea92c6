// Lower case for the Latin scripts of the product's languages, by code point: ASCII, Latin-1's
// capitals (À to Þ) and Latin Extended-A's (Ą, Ł, Ś, Ż, Ş, Ğ, İ...). Other bytes are kept.
#include <string>

#include "privacy/detectors.hpp"

namespace engine::privacy::detail {

std::string lowerLatin(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(word[i]);
    if (b0 < 0x80) {
      out += lowerAscii(word[i]);
      continue;
    }
    if ((b0 & 0xE0) != 0xC0 || i + 1 >= word.size()) {
      out += word[i];
      continue;
    }
    const auto b1 = static_cast<unsigned char>(word[i + 1]);
    unsigned cp = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
    if (cp == 0x130) {  // İ
      out += 'i';
      ++i;
      continue;
    }
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
      cp += 0x20;
    } else if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
      cp |= 1u;
    } else if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
      if (cp % 2 == 1) ++cp;
    }
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
    ++i;
  }
  return out;
}

}  // namespace engine::privacy::detail
