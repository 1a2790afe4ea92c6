#include "context/token_estimate.hpp"

namespace engine {

std::size_t estimateTokens(std::string_view text) {
  std::size_t ascii = 0;
  std::size_t other = 0;
  for (unsigned char c : text) {
    if (c < 0x80) {
      ++ascii;
    } else if ((c & 0xC0) != 0x80) {
      ++other;  // the lead byte of a multi-byte character
    }
  }
  return (ascii + 3) / 4 + other;
}

}  // namespace engine
