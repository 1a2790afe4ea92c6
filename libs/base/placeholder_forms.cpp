/*
 * Finds placeholders in a text, first those written whole, then altered spellings in the stretches
 * between them. findPlaceholders begins with findWritten, which collects through
 * eachWrittenPlaceholder both the known placeholders and the spans of all placeholder-shaped
 * stretches. The gaps between those spans go to findAltered in text order, so the result comes out
 * sorted without a sort. canonical rebuilds an altered spelling in the standard form, and the
 * caller's known decides whether it counts. Offsets are bytes, and no state is kept between calls.
 */
#include "base/placeholder_forms.hpp"

#include <algorithm>

namespace tessaline::base {
namespace {

constexpr std::string_view kOpenWhite = "\xE2\x9F\xA6";   // ⟦
constexpr std::string_view kCloseWhite = "\xE2\x9F\xA7";  // ⟧
// No placeholder is longer than this; a longer bracketed stretch is ordinary text.
constexpr std::size_t kMaxSpan = 80;
// Label parts an altered form may have before its number.
constexpr std::size_t kMaxLabelParts = 6;
// canonical and isFiledPlaceholder both go by this length; if they differed, a rebuilt tag would
// fail the shape test.
constexpr std::size_t kTagDigits = 12;

// These tests use plain ASCII ranges, so the locale plays no part and any byte of a UTF-8 text may
// be passed, even where char is signed.
bool upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool letter(char c) {
  return upper(c) || (c >= 'a' && c <= 'z');
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool alnum(char c) {
  return letter(c) || digit(c);
}
// Part of a word for the purpose of whole-word matching; bytes of other scripts are not, so
// "PERSON_001को" and "«PERSON_001»" still end and begin where the placeholder does.
bool wordChar(char c) {
  return alnum(c) || c == '_';
}
// Capitals fail here, so canonical folds the case before asking.
bool lowerHex(char c) {
  return digit(c) || (c >= 'a' && c <= 'f');
}

}  // namespace

bool isPlainPlaceholder(std::string_view t) {
  // Seven bytes is the shortest form, such as "[A_001]".
  if (t.size() < 7 || t.front() != '[' || t.back() != ']') return false;
  const std::string_view inner = t.substr(1, t.size() - 2);
  const std::size_t n = inner.size();
  if (n < 5 || inner[n - 4] != '_') return false;
  if (!std::all_of(inner.end() - 3, inner.end(), digit)) return false;
  const std::string_view label = inner.substr(0, n - 4);
  if (label.empty() || !upper(label.front())) return false;
  // True while the current part has no character yet, so a doubled or trailing "_" is refused:
  // "[A__B_001]" fails at the second "_".
  bool partStart = true;
  for (const char c : label) {
    if (c == '_') {
      if (partStart) return false;
      partStart = true;
    } else if (upper(c) || digit(c)) {
      partStart = false;
    } else {
      return false;
    }
  }
  return !partStart;
}

namespace {

struct Span {
  std::size_t begin;
  std::size_t end;
};

// Exact and white-bracket forms. `taken` gets every placeholder-shaped stretch, known or not, so
// no altered form is looked for inside one.
void findWritten(std::string_view text, const std::function<bool(std::string_view)>& known,
                 std::vector<FoundPlaceholder>& found, std::vector<Span>& taken) {
  eachWrittenPlaceholder(text, true,
                         [&](std::size_t begin, std::size_t end, const std::string& placeholder,
                             PlaceholderForm form) {
                           // Unknown placeholders are recorded here too, so the later search skips
                           // them although they are not reported.
                           taken.push_back({begin, end});
                           if (known(placeholder)) found.push_back({begin, end, placeholder, form});
                         });
}

// The placeholder an altered form names: parts upper-cased and joined by "_", a document tag
// (twelve hexadecimal digits as the last label part) lower-cased as it is filed.
std::string canonical(std::string_view text, const std::vector<Span>& parts, std::size_t digitsAt) {
  std::string out = "[";
  for (std::size_t p = 0; p < digitsAt; ++p) {
    const std::string_view part = text.substr(parts[p].begin, parts[p].end - parts[p].begin);
    // The first part is the label proper and never a tag. Setting bit 0x20 turns A-F into a-f and
    // leaves 0-9 alone, since digits already have it.
    const bool tag = p > 0 && p + 1 == digitsAt && part.size() == kTagDigits &&
                     std::all_of(part.begin(), part.end(),
                                 [](char c) { return lowerHex(static_cast<char>(c | 0x20)); });
    // Digits keep their byte: clearing 0x20 would turn "2" (0x32) into 0x12.
    for (const char c : part)
      out += tag ? static_cast<char>(letter(c) ? (c | 0x20) : c)
                 : static_cast<char>(letter(c) ? (c & ~0x20) : c);
    out += '_';
  }
  out += text.substr(parts[digitsAt].begin, 3);
  out += ']';
  return out;
}

// Altered forms in text[from, to), which holds no written placeholder.
void findAltered(std::string_view text, std::size_t from, std::size_t to,
                 const std::function<bool(std::string_view)>& known,
                 std::vector<FoundPlaceholder>& found) {
  std::size_t i = from;
  while (i < to) {
    // A run starts only at a letter that begins a word, so "PERSON_001" inside "XPERSON_001" is
    // never tried.
    if (!letter(text[i]) || (i > 0 && wordChar(text[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t open = 0;
    if (i > from && text[i - 1] == '[') open = 1;
    if (i >= from + kOpenWhite.size() &&
        text.substr(i - kOpenWhite.size(), kOpenWhite.size()) == kOpenWhite)
      open = kOpenWhite.size();

    // The run of parts from here: letters and digits, joined by "_" or by one space.
    std::vector<Span> parts;
    std::vector<char> joins;
    std::size_t j = i;
    // Gathers at most seven parts, six for the label and one for the number. joins[k - 1] is the
    // character between parts k - 1 and k.
    while (parts.size() <= kMaxLabelParts && j - i <= kMaxSpan) {
      const std::size_t start = j;
      while (j < to && alnum(text[j])) ++j;
      parts.push_back({start, j});
      if (j + 1 < to && (text[j] == '_' || text[j] == ' ') && alnum(text[j + 1])) {
        joins.push_back(text[j]);
        ++j;
      } else {
        break;
      }
    }

    bool matched = false;
    bool spaced = false;
    // Tries each part after the first as the number, nearest first. In "Account Number 002" part 1
    // is not three digits, part 2 is, and parts 0 and 1 become the label.
    for (std::size_t k = 1; k < parts.size(); ++k) {
      spaced = spaced || joins[k - 1] == ' ';
      const Span digits = parts[k];
      const bool threeDigits =
          digits.end - digits.begin == 3 &&
          std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits.begin),
                      text.begin() + static_cast<std::ptrdiff_t>(digits.end), digit);
      if (!threeDigits) continue;
      // In "PERSON_001_2" the part "001" has three digits, but the "_" after it shows that the
      // word goes on.
      if (digits.end < text.size() && wordChar(text[digits.end])) continue;
      std::size_t close = 0;
      if (digits.end < to && text[digits.end] == ']') close = 1;
      if (text.substr(digits.end, kCloseWhite.size()) == kCloseWhite) close = kCloseWhite.size();
      // Without a bracket, only the underscored form is unmistakable.
      if (spaced && open == 0 && close == 0) continue;
      std::string placeholder = canonical(text, parts, k);
      if (!isPlaceholderToken(placeholder) || !known(placeholder)) continue;
      const std::size_t begin = i - open;
      const std::size_t end = digits.end + close;
      found.push_back({begin, end, std::move(placeholder), PlaceholderForm::altered});
      // Resuming behind the closing bracket keeps the reported spans from overlapping.
      i = end;
      matched = true;
      break;
    }
    // One byte on is enough, as the word test above skips to the next word. In "to Person 001]"
    // the start at "to" gives [TO_PERSON_001]; if that is unknown, the start at "Person" gives
    // [PERSON_001].
    if (!matched) ++i;
  }
}

}  // namespace

void eachWrittenPlaceholder(std::string_view text, bool whiteBrackets,
                            const std::function<void(std::size_t, std::size_t, const std::string&,
                                                     PlaceholderForm)>& visit) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t square = text.find('[', pos);
    const std::size_t white = whiteBrackets ? text.find(kOpenWhite, pos) : std::string_view::npos;
    if (square == std::string_view::npos && white == std::string_view::npos) return;
    // npos is the largest value, so this comparison also holds when only one of the two brackets
    // was found.
    if (white < square) {
      const std::size_t close = text.find(kCloseWhite, white + kOpenWhite.size());
      if (close != std::string_view::npos && close - white <= kMaxSpan) {
        // Rewritten with square brackets so that the same shape test serves both forms.
        std::string token = "[";
        token += text.substr(white + kOpenWhite.size(), close - white - kOpenWhite.size());
        token += ']';
        if (isPlaceholderToken(token)) {
          const std::size_t end = close + kCloseWhite.size();
          visit(white, end, token, PlaceholderForm::whiteBrackets);
          pos = end;
          continue;
        }
      }
      // Only the opening bracket is passed over, because a real placeholder may start inside the
      // refused stretch.
      pos = white + kOpenWhite.size();
      continue;
    }
    const std::size_t close = text.find(']', square + 1);
    // With no "]" after this "[", no later "[" can have one either, so only white brackets are
    // still worth looking for.
    if (close == std::string_view::npos) {
      if (white == std::string_view::npos) return;
      pos = square + 1;
      continue;
    }
    const std::string_view token = text.substr(square, close - square + 1);
    if (close - square <= kMaxSpan && isPlaceholderToken(token)) {
      visit(square, close + 1, std::string(token), PlaceholderForm::exact);
      pos = close + 1;
    } else {
      // In "[[ORG_001]]" the first try is "[[ORG_001]", which fails; starting one byte later finds
      // "[ORG_001]".
      pos = square + 1;
    }
  }
}

bool isFiledPlaceholder(std::string_view token) {
  // "[" LABEL "_" tag "_" DDD "]": the same without the tag is a placeholder.
  constexpr std::size_t kTag = kTagDigits + 1;
  if (token.size() < 7 + kTag) return false;
  // The last five bytes are the number's "_001]" and the 13 before them "_" and the tag.
  // "[EMAIL_3fa2b1c0d4e5_001]" has 24 bytes, so at is 24 - 5 - 13 = 6, the "_" after EMAIL.
  const std::size_t at = token.size() - 5 - kTag;
  if (token[at] != '_') return false;
  if (!std::all_of(token.begin() + static_cast<std::ptrdiff_t>(at + 1),
                   token.begin() + static_cast<std::ptrdiff_t>(at + kTag), lowerHex))
    return false;
  std::string plain(token.substr(0, at));
  plain += token.substr(at + kTag);
  return isPlainPlaceholder(plain);
}

bool isPlaceholderToken(std::string_view token) {
  return isPlainPlaceholder(token) || isFiledPlaceholder(token);
}

std::vector<FoundPlaceholder> findPlaceholders(std::string_view text,
                                               const std::function<bool(std::string_view)>& known) {
  std::vector<FoundPlaceholder> written;
  std::vector<Span> taken;
  findWritten(text, known, written, taken);
  std::vector<FoundPlaceholder> found;
  std::size_t gap = 0;
  std::size_t next = 0;
  // written holds the known spans of taken in the same order, so next moves on only when the two
  // begin at the same byte. An unknown span still closes the gap before it and opens the next one
  // behind it.
  for (const Span& span : taken) {
    findAltered(text, gap, span.begin, known, found);
    while (next < written.size() && written[next].begin == span.begin)
      found.push_back(std::move(written[next++]));
    gap = span.end;
  }
  // The stretch behind the last span, or the whole text when nothing was written whole.
  findAltered(text, gap, text.size(), known, found);
  return found;
}

}  // namespace tessaline::base
