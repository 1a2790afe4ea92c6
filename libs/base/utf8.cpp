/*
 * Checks, repairs, reads, writes and counts UTF-8. Validation, repair and reading share one judge
 * of a sequence, sequenceLength: they step forward by the length it returns and take 0 as
 * malformed. The two counters look at single bytes without that check, so their results hold only
 * for well-formed text.
 */
#include "base/utf8.hpp"

#include <cstring>

namespace tessaline::base {

namespace {

// Length of the well-formed sequence starting at text[i], or 0 when it is malformed.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  // Reads unchecked, so callers keep i below text.size() and each branch tests `left` before
  // looking past the lead byte.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  const std::size_t left = text.size() - i;
  const auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
  // C0 and C1 fall through to 0: they could only spell values below 0x80, which fit in one byte.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII eight bytes at a time.
    if (i + 8 <= text.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      // The mask picks the top bit of every byte, so byte order doesn't matter. A word with any
      // non-ASCII byte advances by one sequence, then the word test is tried again from there.
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const std::size_t n = sequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string repairUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = sequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only the bad byte is dropped unconditionally, since the next may be good: C3 28 becomes
      // U+FFFD and "(".
      ++i;
      // One replacement per broken sequence: skip its stray continuation bytes.
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string_view validUtf8(std::string_view text, std::string& storage) {
  // The result points into either `text` or `storage`, so both must outlive it.
  if (isValidUtf8(text)) return text;
  storage = repairUtf8(text);
  return storage;
}

std::uint32_t readCodePoint(std::string_view text, std::size_t& at) {
  // `at` must be below text.size(); the lead byte is read without a check.
  const std::size_t n = sequenceLength(text, at);
  const auto b = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + k]));
  };
  std::uint32_t cp = 0xFFFD;
  if (n == 1) cp = b(0);
  // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
  if (n == 2) cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (n == 3) cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  if (n == 4) {
    cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
  // Always moves, so a reading loop ends. ED A0 80 therefore reads as three U+FFFD, while
  // repairUtf8 writes one.
  at += n == 0 ? 1 : n;
  return cp;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
  // Replaced before the length is chosen, so U+FFFD takes the three-byte branch.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t countCodePoints(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::size_t countUtf16Units(std::string_view s) {
  // For "ab", C3 A9, F0 9F 98 80, "z" the sum is 2 + 1 + 2 + 1 = 6.
  std::size_t units = 0;
  for (const char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0u) != 0x80u) ++units;  // a sequence's first byte
    if (byte >= 0xF0u) ++units;            // four bytes: a surrogate pair in UTF-16
  }
  return units;
}

}  // namespace tessaline::base
