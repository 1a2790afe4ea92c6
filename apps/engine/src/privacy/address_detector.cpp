// Postal addresses by their shape rather than by known street words: a postcode anchors the
// address (an Indian PIN, a US ZIP after its state, a European postcode before its town), and the
// lines before it that read like address lines (numbers, capitalised names, units) belong to it,
// back to the house number, unit or street line where it starts.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "privacy/ascii.hpp"
#include "privacy/detectors.hpp"

namespace engine::privacy::detail {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}
// A capital, or the first byte of a letter outside ASCII (names with diacritics).
bool capitalStart(char c) {
  return isAsciiUpper(c) ||
         (static_cast<unsigned char>(c) >= 0xC3 && static_cast<unsigned char>(c) <= 0xC5);
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || isAsciiUpper(c) || static_cast<unsigned char>(c) >= 0x80;
}

std::size_t digitRun(std::string_view text, std::size_t i) {
  while (i < text.size() && isAsciiDigit(text[i])) ++i;
  return i;
}

// The first digit at or after `i` (the text's size if none), eight bytes at a time: most of a
// text has no digits, and this walk is the finder's whole cost there.
std::size_t nextDigit(std::string_view text, std::size_t i) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  while (i + 8 <= text.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + i, 8);
    // Digits become bytes below 10; the lowest byte that borrows is the first of them (borrows
    // only run towards later bytes, and the byte order is little-endian).
    const std::uint64_t x = w ^ (ones * '0');
    const std::uint64_t below10 = (x - ones * 10) & ~x & (ones * 0x80);
    if (below10 != 0) return i + static_cast<std::size_t>(std::countr_zero(below10) / 8);
    i += 8;
  }
  while (i < text.size() && !isAsciiDigit(text[i])) ++i;
  return i;
}

// Lower-case words allowed inside an address line: particles and unit or street words.
bool addressWordLower(std::string_view w) {
  static constexpr std::string_view words[] = {
      "de",   "la",   "le",     "du",    "des",  "di",    "del",  "della",  "van",  "der",
      "den",  "von",  "ul.",    "ul",    "rue",  "via",   "no.",  "apt",    "apt.", "floor",
      "flat", "road", "street", "nagar", "marg", "cross", "main", "sector", "&",    "-",
      "/",    "st.",  "of",     "bis",   "ter",  "rd.",   "ave.", "calle",  "plac", "al."};
  for (const auto x : words)
    if (w == x) return true;
  return false;
}

bool hasDigit(std::string_view w) {
  for (const char c : w)
    if (isAsciiDigit(c)) return true;
  return false;
}

// Words that start an address line.
bool unitWord(std::string_view w) {
  static constexpr std::string_view words[] = {
      "Flat",  "House", "H.No.", "H.No",  "Plot", "Door",     "Shop",  "Office", "Room",
      "Block", "Apt",   "Apt.",  "Suite", "Unit", "No.",      "#",     "ul.",    "Via",
      "Rue",   "Calle", "Plot.", "Villa", "Wing", "Building", "Bldg.", "Tower",  "Floor"};
  for (const auto x : words)
    if (w == x) return true;
  return false;
}

struct Word {
  std::size_t start;
  std::size_t end;
};

// The words of [s, e), split on spaces and tabs; at most `limit` of them.
std::size_t wordsOf(std::string_view text, std::size_t s, std::size_t e, Word* out,
                    std::size_t limit) {
  std::size_t n = 0;
  std::size_t i = s;
  while (i < e) {
    while (i < e && isSpace(text[i])) ++i;
    if (i >= e) break;
    const std::size_t w = i;
    while (i < e && !isSpace(text[i])) ++i;
    if (n == limit) return limit + 1;
    out[n++] = Word{w, i};
  }
  return n;
}

bool addressWord(std::string_view w) {
  return capitalStart(w[0]) || hasDigit(w) || addressWordLower(w);
}

// Where the address part of the line segment [s, e) begins, or npos when none of it reads like
// one. `whole` is set when every word of it does (the walk may then go on to the segment before).
std::size_t addressTail(std::string_view text, std::size_t s, std::size_t e, bool& whole,
                        bool& starts) {
  whole = false;
  starts = false;
  // A label ("Address:", "Lieferadresse:") ends where the address begins.
  bool label = false;
  for (std::size_t k = e; k > s; --k) {
    if (text[k - 1] == ':') {
      s = k;
      label = true;
      break;
    }
  }
  Word words[10];
  const std::size_t n = wordsOf(text, s, e, words, 9);
  if (n == 0 || n > 9) return std::string_view::npos;
  std::size_t first = n;
  while (first > 0) {
    const Word& w = words[first - 1];
    if (!addressWord(text.substr(w.start, w.end - w.start))) break;
    --first;
  }
  if (first == n) return std::string_view::npos;
  whole = first == 0 && !label;
  // The line starts an address at a unit word or a number, or is a street line ending in one.
  const auto wordAt = [&](std::size_t k) {
    return text.substr(words[k].start, words[k].end - words[k].start);
  };
  for (std::size_t k = first; k < n; ++k) {
    const std::string_view w = wordAt(k);
    const bool unit = unitWord(w);
    if (unit || isAsciiDigit(w[0]) || (w.size() > 1 && isAsciiUpper(w[0]) && w[1] == '-')) {
      starts = true;
      // A street name before its number ("Keizersgracht 123") starts the line itself.
      if (!unit && k > first && capitalStart(wordAt(first)[0]) && hasDigit(wordAt(n - 1)))
        return words[first].start;
      return words[k].start;
    }
  }
  if (hasDigit(text.substr(words[n - 1].start, words[n - 1].end - words[n - 1].start))) {
    starts = true;
    return words[first].start;
  }
  return whole ? words[0].start : std::string_view::npos;
}

// The start of the address whose postcode (or state and ZIP) begins at `anchor`, walking back
// over at most five segments; npos when no line before it starts an address and `townEnough`
// is false.
std::size_t addressStart(std::string_view text, std::size_t anchor, bool townEnough) {
  std::size_t e = anchor;
  // The separator before a postcode: "Pune - 411045", "Mumbai, PIN 400053". A town alone before
  // a postcode is an address only with one.
  bool separated = false;
  while (e > 0 && (isSpace(text[e - 1]) || text[e - 1] == '-')) {
    separated |= text[e - 1] != ' ';
    --e;
  }
  if (e >= 4 && text.substr(e - 4, 4) == "PIN:") --e;
  if (e >= 3 && text.substr(e - 3, 3) == "PIN") {
    e -= 3;
    separated = true;
  }
  while (e > 0 && (isSpace(text[e - 1]) || text[e - 1] == ',' || text[e - 1] == '\n')) {
    separated |= text[e - 1] != ' ';
    --e;
  }
  std::size_t start = std::string_view::npos;
  std::size_t town = std::string_view::npos;
  for (int segments = 0; segments < 6 && e > 0; ++segments) {
    std::size_t s = e;
    while (s > 0 && text[s - 1] != ',' && text[s - 1] != '\n' && e - s < 80) --s;
    if (s > 0 && text[s - 1] != ',' && text[s - 1] != '\n') return start;
    bool whole = false, starts = false;
    const std::size_t tail = addressTail(text, s, e, whole, starts);
    if (tail == std::string_view::npos) break;
    if (segments == 0) town = whole ? tail : std::string_view::npos;
    if (segments == 1) separated = true;
    if (starts) start = tail;
    if (!whole) break;
    e = s;
    while (e > 0 && (text[e - 1] == ',' || text[e - 1] == '\n' || isSpace(text[e - 1]))) {
      // A blank line ends the block.
      if (text[e - 1] == '\n' && e >= 2 && text[e - 2] == '\n') {
        e = 0;
        break;
      }
      --e;
    }
  }
  if (start == std::string_view::npos && townEnough && separated) return town;
  return start;
}

// After the postcode: a region or country on the same line after a comma or alone on the next
// line ("\nUSA", ", Maharashtra"), one to three capitalised words.
std::size_t addressEnd(std::string_view text, std::size_t end) {
  std::size_t i = end;
  if (i < text.size() && text[i] == ',')
    ++i;
  else if (i < text.size() && text[i] == '\n')
    ++i;
  else
    return end;
  while (i < text.size() && isSpace(text[i])) ++i;
  std::size_t last = end;
  for (int words = 0; words < 3 && i < text.size() && capitalStart(text[i]); ++words) {
    std::size_t w = i;
    while (w < text.size() && !isSpace(text[w]) && text[w] != ',' && text[w] != '\n' &&
           text[w] != '.' && text[w] != ':')
      ++w;
    if (w < text.size() && text[w] == ':') return end;
    last = w;
    i = w;
    if (i < text.size() && text[i] == ' ' && i + 1 < text.size() && capitalStart(text[i + 1]))
      ++i;
    else
      break;
  }
  if (last == end) return end;
  if (last < text.size() && !(text[last] == '\n' || text[last] == '.' || text[last] == ','))
    return end;
  return last;
}

// The end of the postcode's digits in [from, to) (a town may follow them).
std::size_t digitEnd(std::string_view text, std::size_t from, std::size_t to) {
  std::size_t last = from;
  for (std::size_t k = from; k < to; ++k)
    if (isAsciiDigit(text[k])) last = k + 1;
  return last;
}

bool boundaryBefore(std::string_view text, std::size_t i) {
  return i == 0 || !(isAsciiAlnum(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == '-' ||
                     text[i - 1] == '/' || text[i - 1] == '#' || text[i - 1] == '_');
}
bool boundaryAfter(std::string_view text, std::size_t i) {
  return i >= text.size() || !(isAsciiAlnum(text[i]) || text[i] == '_' || text[i] == '/' ||
                               ((text[i] == '.' || text[i] == '-') && i + 1 < text.size() &&
                                isAsciiDigit(text[i + 1])));
}

// The town after a European postcode: one or two capitalised words.
std::size_t townAfter(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size() || text[i] != ' ' || !capitalStart(text[i + 1])) return 0;
  std::size_t e = i + 1;
  while (e < text.size() && (isLetter(text[e]) || text[e] == '-')) ++e;
  if (e - i < 4) return 0;
  return e;
}

}  // namespace

void findAddresses(std::string_view text, std::vector<Finding>& out) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while ((i = nextDigit(text, i)) < n) {
    const std::size_t a = i;
    std::size_t b = digitRun(text, i);
    i = b;
    if (!boundaryBefore(text, a)) continue;
    const std::size_t len = b - a;
    std::size_t anchor = std::string_view::npos, end = b;
    bool townEnough = false;
    // "560 001", "114 55", "00-950", "1012 AB": postcodes written in two parts.
    if (len == 3 && b + 4 <= n && text[b] == ' ' && isAsciiDigit(text[b + 1])) {
      const std::size_t c = digitRun(text, b + 1);
      if (c - b - 1 == 3 && text[a] >= '1' && text[a] <= '8' && boundaryAfter(text, c)) {
        anchor = a;
        end = c;
        townEnough = true;
      } else if (c - b - 1 == 2 && boundaryAfter(text, c)) {
        if (const std::size_t t = townAfter(text, c)) {
          anchor = a;
          end = t;
        }
      }
    } else if (len == 2 && b + 4 < n && text[b] == '-' && isAsciiDigit(text[b + 1])) {
      const std::size_t c = digitRun(text, b + 1);
      if (c - b - 1 == 3 && boundaryAfter(text, c))
        if (const std::size_t t = townAfter(text, c)) {
          anchor = a;
          end = t;
        }
    } else if (!boundaryAfter(text, b)) {
      continue;
    } else if (len == 6 && text[a] >= '1' && text[a] <= '8') {
      anchor = a;
      townEnough = true;
    } else if (len == 5 && a >= 4 && text[a - 1] == ' ' && isAsciiUpper(text[a - 2]) &&
               isAsciiUpper(text[a - 3]) && (text[a - 4] == ' ' || text[a - 4] == ',')) {
      // A US state and ZIP ("IL 62704", "CA 94103-1234").
      if (b + 5 <= n && text[b] == '-' && digitRun(text, b + 1) == b + 5) end = b + 5;
      anchor = a - 3;
      townEnough = true;
    } else if (len == 4 && b + 3 < n && text[b] == ' ' && isAsciiUpper(text[b + 1]) &&
               isAsciiUpper(text[b + 2]) && text[b + 3] == ' ') {
      if (const std::size_t t = townAfter(text, b + 3)) {  // Dutch "1012 AB Amsterdam"
        anchor = a;
        end = t;
      }
    } else if (len == 4 || len == 5) {
      if (const std::size_t t = townAfter(text, b)) {
        anchor = a;
        end = t;
      }
    }
    if (anchor == std::string_view::npos) continue;
    // Groups of a longer number ("885 290 380", a phone) are no postcode.
    const std::size_t last = digitEnd(text, anchor, end);
    if ((anchor >= 2 && isSpace(text[anchor - 1]) && isAsciiDigit(text[anchor - 2])) ||
        (last + 1 < n && isSpace(text[last]) && isAsciiDigit(text[last + 1])))
      continue;
    const std::size_t start = addressStart(text, anchor, townEnough);
    if (start == std::string_view::npos || start >= anchor) continue;
    const std::size_t stop = addressEnd(text, end);
    out.push_back(Finding{start, stop, "streetAddress", 0.9, "pattern.address", false});
    i = stop;
  }
}

}  // namespace engine::privacy::detail
