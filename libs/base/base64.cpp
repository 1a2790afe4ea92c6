/*
 * Turns bytes into padded base64 text and back, three bytes against four 6-bit symbols at a time.
 * Both directions rest on one alphabet, from which the decode table is built at compile time, so
 * they cannot drift apart. The decoder treats a padded last group separately and gives up at the
 * first broken rule, never returning partial output.
 */
#include "base/base64.hpp"

#include <array>

namespace tessaline::base {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  // Zero is the value of 'A', so bytes outside the alphabet, '=' included, need a negative mark.
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back(kAlphabet[n & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    // The second symbol's low four bits stay zero: byte 0x4D gives 19 and 16, so "TQ==".
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.append("==");
  } else if (rest == 2) {
    std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // The length is a nonzero multiple of four here, so size() - 2 stays in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  // Exact size: "TQ==" gives 3 - 2 = 1; empty text gives an empty vector, not nullopt.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 - padding);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t fullGroups = text.size() / 4 - (padding > 0 ? 1 : 0);
  std::size_t o = 0;
  for (std::size_t g = 0; g < fullGroups; ++g, in += 4) {
    const int a = kDecode[in[0]], b = kDecode[in[1]], c = kDecode[in[2]], d = kDecode[in[3]];
    // One -1 makes the whole OR negative.
    if ((a | b | c | d) < 0) return std::nullopt;  // also catches "=" before the end
    const std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) |
                            (std::uint32_t(c) << 6) | std::uint32_t(d);
    out[o++] = static_cast<std::uint8_t>(n >> 16);
    out[o++] = static_cast<std::uint8_t>(n >> 8);
    out[o++] = static_cast<std::uint8_t>(n);
  }
  if (padding > 0) {
    // The last group: "xx==" holds one byte, "xxx=" two; the bits left over must be zero.
    const int a = kDecode[in[0]], b = kDecode[in[1]];
    // With two '=' the third symbol counts as 0, since looking it up would give -1.
    const int c = padding == 1 ? kDecode[in[2]] : 0;
    if ((a | b | c) < 0) return std::nullopt;
    const std::uint32_t n =
        (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
    // "TR==" leaves 0x1000 in the low 16 bits and is refused; only "TQ==" decodes to 0x4D.
    if ((padding == 2 ? n & 0xffff : n & 0xff) != 0) return std::nullopt;
    out[o++] = static_cast<std::uint8_t>(n >> 16);
    if (padding == 1) out[o++] = static_cast<std::uint8_t>(n >> 8);
  }
  return out;
}

}  // namespace tessaline::base
