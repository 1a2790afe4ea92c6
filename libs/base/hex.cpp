/*
 * Splits each byte into its high and low four bits, high first, so 0x0A becomes "0a", leading zero
 * kept.
 */
#include "base/hex.hpp"

namespace tessaline::base {

std::string lowercaseHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
  return out;
}

}  // namespace tessaline::base
