#pragma once
// Bytes written as lowercase hexadecimal, two digits a byte: tokens, ids, tags and keys.
#include <cstdint>
#include <span>
#include <string>

namespace tessaline::base {

std::string lowercaseHex(std::span<const std::uint8_t> bytes);

}  // namespace tessaline::base
