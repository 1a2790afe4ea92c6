/*
 * Turns file bytes into UTF-8 by one of two routes. decodeText works from the bytes alone:
 * byte-order marks first, then the pattern of zero bytes, then UTF-8 validity, with Windows-1252
 * as the fallback. decodeWithCharset follows a label supplied by the caller and hands labels it
 * does not handle itself to iconv. Both share the small decoders in the unnamed namespace, which
 * build a string one code point at a time. decodedSizeAtLeast repeats the branch order of
 * decodeText without decoding, so a change to one has to be carried into the other.
 */
#include "documents/text_decoding.hpp"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>

#include "base/utf8.hpp"

namespace engine::documents {

namespace {

// Indexed by the byte minus 0x80, so the order matters: byte 0x85 takes entry 5, U+2026.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decodeUtf16(std::string_view b, bool little) {
  std::string out;
  out.reserve(b.size());
  // Reads bytes i and i + 1 without a bounds check, so each caller tests the range first.
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto lo = static_cast<unsigned char>(b[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(b[little ? i + 1 : i]);
    return (static_cast<std::uint32_t>(hi) << 8) | lo;
  };
  std::size_t i = 0;
  for (; i + 1 < b.size(); i += 2) {
    std::uint32_t u = unit(i);
    // A high surrogate counts only when a whole second unit follows. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      const std::uint32_t lo = unit(i + 2);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        tessaline::base::appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        // Together with the loop's own step this passes both halves of the pair, so the low half
        // is not decoded again.
        i += 2;
        continue;
      }
    }
    tessaline::base::appendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  // An odd byte left at the end cannot form a unit, so it is marked rather than lost silently.
  if (i < b.size()) tessaline::base::appendUtf8(out, 0xFFFD);
  return out;
}

std::string decodeUtf32(std::string_view b, bool little) {
  std::string out;
  for (std::size_t i = 0; i + 3 < b.size(); i += 4) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // Bytes are taken most significant first in either order: for little-endian input k = 0
      // reads offset 3.
      const auto byte = static_cast<unsigned char>(b[i + (little ? 3 - k : k)]);
      v = (v << 8) | byte;
    }
    tessaline::base::appendUtf8(out, v);
  }
  return out;
}

std::string decodeCp1252(std::string_view b) {
  std::string out;
  out.reserve(b.size() + b.size() / 8);
  for (const char c : b)
    tessaline::base::appendUtf8(out, windows1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string decodeLatin9(std::string_view b) {
  std::string out;
  out.reserve(b.size() + b.size() / 8);
  for (const char c : b) {
    char32_t cp = static_cast<unsigned char>(c);
    // Only these eight bytes differ from Latin-1; any other byte is already its own code point.
    switch (cp) {
      case 0xA4:
        cp = 0x20AC;
        break;
      case 0xA6:
        cp = 0x0160;
        break;
      case 0xA8:
        cp = 0x0161;
        break;
      case 0xB4:
        cp = 0x017D;
        break;
      case 0xB8:
        cp = 0x017E;
        break;
      case 0xBC:
        cp = 0x0152;
        break;
      case 0xBD:
        cp = 0x0153;
        break;
      case 0xBE:
        cp = 0x0178;
        break;
      default:
        break;
    }
    tessaline::base::appendUtf8(out, cp);
  }
  return out;
}

// Zero bytes at odd positions (LE) or even positions (BE) in most of the sample.
std::optional<bool> looksLikeUtf16(std::string_view b) {
  // Rounded down to an even length so that b[i + 1] stays inside the sample.
  const std::size_t n = std::min<std::size_t>(b.size(), 8192) & ~std::size_t{1};
  if (n < 4) return std::nullopt;
  std::size_t evenZero = 0, oddZero = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    if (b[i] == 0) ++evenZero;
    if (b[i + 1] == 0) ++oddZero;
  }
  const std::size_t pairs = n / 2;
  // One side needs zeros in at least 30% of pairs and the other in at most 5%. With 100 pairs, 30
  // odd zeros and 5 even ones pass as little-endian; zeros spread over both sides give no answer.
  if (oddZero * 10 >= pairs * 3 && evenZero * 20 <= pairs) return true;
  if (evenZero * 10 >= pairs * 3 && oddZero * 20 <= pairs) return false;
  return std::nullopt;
}

// Text files have few control characters; binary files have many.
bool mostlyText(std::string_view utf8) {
  const std::size_t n = std::min<std::size_t>(utf8.size(), 65536);
  std::size_t controls = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == 0) return false;
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != 0x1B) ++controls;
  }
  // At most one control byte in a hundred: 1000 bytes may hold 10. Empty text passes, since 0 <=
  // 0.
  return controls * 100 <= n;
}

// Other character sets (Cyrillic, Greek, Japanese code pages and so on) through the C
// library's converters; a byte it cannot convert becomes U+FFFD.
std::optional<std::string> decodeWithIconv(std::string_view bytes, const std::string& charset) {
  if (charset.empty() || charset.size() > 40) return std::nullopt;
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  // iconv takes a pointer to non-const input, hence the copy.
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[16384];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Kept before the result is examined, because iconv may have converted part of the input
    // before it stopped.
    out.append(buffer, sizeof buffer - outLeft);
    if (r == static_cast<std::size_t>(-1)) {
      // The output buffer was full; inPtr has already advanced, so the next round carries on with
      // an empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one byte and mark it.
      tessaline::base::appendUtf8(out, 0xFFFD);
      ++inPtr;
      --inLeft;
      // Puts the converter back in its initial shift state, so the skipped byte does not affect
      // how the rest is read.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return tessaline::base::repairUtf8(out);
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

char32_t windows1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

std::optional<DecodedText> decodeText(std::string_view b) {
  auto starts = [&](std::string_view p) { return b.substr(0, p.size()) == p; };
  // The explicit lengths matter for marks containing zero bytes: built from a plain literal, the
  // big-endian UTF-32 mark would be an empty view and match every input.
  if (starts(std::string_view("\xEF\xBB\xBF", 3))) {
    return DecodedText{tessaline::base::repairUtf8(b.substr(3)), "utf-8"};
  }
  // Tested before the two-byte marks, because FF FE 00 00 also begins with the UTF-16 mark FF FE.
  if (starts(std::string_view("\xFF\xFE\x00\x00", 4))) {
    return DecodedText{decodeUtf32(b.substr(4), true), "utf-32le"};
  }
  if (starts(std::string_view("\x00\x00\xFE\xFF", 4))) {
    return DecodedText{decodeUtf32(b.substr(4), false), "utf-32be"};
  }
  if (starts(std::string_view("\xFF\xFE", 2))) {
    return DecodedText{decodeUtf16(b.substr(2), true), "utf-16le"};
  }
  if (starts(std::string_view("\xFE\xFF", 2))) {
    return DecodedText{decodeUtf16(b.substr(2), false), "utf-16be"};
  }
  if (b.find('\0') != std::string_view::npos) {
    if (const auto little = looksLikeUtf16(b)) {
      DecodedText d{decodeUtf16(b, *little), *little ? "utf-16le" : "utf-16be"};
      if (!mostlyText(d.text)) return std::nullopt;
      return d;
    }
    // A few stray zero bytes in a text (a damaged save, a pasted control) are left out rather
    // than refusing the whole file; many of them mean it is not text at all.
    std::string kept;
    kept.reserve(b.size());
    for (const char c : b) {
      if (c != '\0') kept += c;
    }
    const std::size_t zeros = b.size() - kept.size();
    // Up to 1% zeros is tolerated: 1000 bytes may lose 10, but not 11.
    if (zeros * 100 > b.size()) return std::nullopt;
    // The copy holds no zero bytes, so this call cannot reach this branch again and recursion
    // stops at one level.
    auto d = decodeText(kept);
    if (d) d->droppedBytes = zeros;
    return d;
  }
  DecodedText d;
  // Validity has to be tested first, since Windows-1252 accepts any bytes: C3 A9 is one letter in
  // UTF-8 but would come out as two.
  if (tessaline::base::isValidUtf8(b)) {
    d = DecodedText{std::string(b), "utf-8"};
  } else {
    d = DecodedText{decodeCp1252(b), "windows-1252"};
  }
  if (!mostlyText(d.text)) return std::nullopt;
  return d;
}

std::size_t decodedSizeAtLeast(std::string_view b) {
  auto starts = [&](std::string_view p) { return b.substr(0, p.size()) == p; };
  // As decodeText decides: UTF-32 and UTF-16 make at least one byte of every four or two; any
  // other text at least one byte of each that is not zero.
  if (starts(std::string_view("\xEF\xBB\xBF", 3))) return b.size() - 3;
  if (starts(std::string_view("\xFF\xFE\x00\x00", 4)) ||
      starts(std::string_view("\x00\x00\xFE\xFF", 4)))
    return (b.size() - 4) / 4;
  if (starts(std::string_view("\xFF\xFE", 2)) || starts(std::string_view("\xFE\xFF", 2)))
    return (b.size() - 2) / 2;
  const auto zeros = static_cast<std::size_t>(std::count(b.begin(), b.end(), '\0'));
  // The same sampling test as decodeText, so an unmarked 1000-byte UTF-16 text counts as at least
  // 500 bytes.
  if (zeros > 0 && looksLikeUtf16(b)) return b.size() / 2;
  return b.size() - zeros;
}

std::optional<std::string> decodeWithCharset(std::string_view bytes, std::string_view charset) {
  const std::string cs = lower(charset);
  if (cs == "utf-8" || cs == "utf8") return tessaline::base::repairUtf8(bytes);
  if (cs == "windows-1252" || cs == "cp1252" || cs == "us-ascii" || cs == "ascii") {
    return decodeCp1252(bytes);
  }
  // Browsers read Latin-1 labels as Windows-1252, because that is what such files hold.
  if (cs == "iso-8859-1" || cs == "latin1" || cs == "latin-1" || cs == "l1") {
    return decodeCp1252(bytes);
  }
  if (cs == "iso-8859-15" || cs == "latin9") return decodeLatin9(bytes);
  if (cs == "utf-16le") return decodeUtf16(bytes, true);
  if (cs == "utf-16be") return decodeUtf16(bytes, false);
  // This label leaves the byte order open, so the zero pattern decides, and little-endian is
  // assumed when it is unclear.
  if (cs == "utf-16") {
    const auto little = looksLikeUtf16(bytes);
    return decodeUtf16(bytes, little.value_or(true));
  }
  return decodeWithIconv(bytes, cs);
}

}  // namespace engine::documents
