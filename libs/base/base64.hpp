#pragma once
// Standard base64 (RFC 4648 alphabet with "+" and "/", padded with "=").
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::base {

std::string base64Encode(std::span<const std::uint8_t> bytes);
inline std::string base64Encode(std::string_view bytes) {
  return base64Encode(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Strict decoding: only the standard alphabet, a length that is a multiple of four, canonical
// "=" padding at the end only, and no stray bits in the last symbol. nullopt when any rule is
// broken, so every text has at most one decoding and every decoding one text.
std::optional<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text);

}  // namespace tessaline::base
