// HTML: the text a browser would show, in document order, with scripts and styles left out,
// block elements on lines of their own, table cells joined by " | ", and character
// references decoded. The character set comes from a byte-order mark or the page's meta tag.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "base/utf8.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/text_decoding.hpp"

namespace engine::documents {

namespace {

// Turns the bytes of a web page into plain text in one forward pass. readHtml has decodePage
// settle the encoding, then HtmlText::run walks the page with the cursor pos_, offering each "<"
// it meets to tag(), each "&" to entity() and other characters to text(). These share out_ and
// pendingSpace_, which holds white space back until another character follows on the same line.
// finish() then tidies spaces and line breaks in a second pass over the output. The decoded page
// has to outlive the HtmlText object, which keeps only a view of it.
constexpr std::pair<std::string_view, std::uint32_t> kEntities[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},     {"nbsp", 0xA0},     {"copy", 0xA9},     {"reg", 0xAE},
    {"trade", 0x2122},  {"hellip", 0x2026}, {"mdash", 0x2014},  {"ndash", 0x2013},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"sbquo", 0x201A},  {"bdquo", 0x201E},  {"bull", 0x2022},   {"middot", 0xB7},
    {"euro", 0x20AC},   {"pound", 0xA3},    {"yen", 0xA5},      {"cent", 0xA2},
    {"sect", 0xA7},     {"para", 0xB6},     {"deg", 0xB0},      {"plusmn", 0xB1},
    {"times", 0xD7},    {"divide", 0xF7},   {"frac12", 0xBD},   {"frac14", 0xBC},
    {"frac34", 0xBE},   {"laquo", 0xAB},    {"raquo", 0xBB},    {"iexcl", 0xA1},
    {"iquest", 0xBF},   {"shy", 0xAD},      {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},    {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},
    {"larr", 0x2190},   {"rarr", 0x2192},   {"uarr", 0x2191},   {"darr", 0x2193},
    {"micro", 0xB5},    {"ordf", 0xAA},     {"ordm", 0xBA},     {"sup1", 0xB9},
    {"sup2", 0xB2},     {"sup3", 0xB3},     {"acute", 0xB4},    {"cedil", 0xB8},
    {"uml", 0xA8},      {"macr", 0xAF},     {"not", 0xAC},      {"curren", 0xA4},
    {"brvbar", 0xA6},   {"szlig", 0xDF},    {"Agrave", 0xC0},   {"Aacute", 0xC1},
    {"Acirc", 0xC2},    {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Aring", 0xC5},
    {"AElig", 0xC6},    {"Ccedil", 0xC7},   {"Egrave", 0xC8},   {"Eacute", 0xC9},
    {"Ecirc", 0xCA},    {"Euml", 0xCB},     {"Igrave", 0xCC},   {"Iacute", 0xCD},
    {"Icirc", 0xCE},    {"Iuml", 0xCF},     {"ETH", 0xD0},      {"Ntilde", 0xD1},
    {"Ograve", 0xD2},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Otilde", 0xD5},
    {"Ouml", 0xD6},     {"Oslash", 0xD8},   {"Ugrave", 0xD9},   {"Uacute", 0xDA},
    {"Ucirc", 0xDB},    {"Uuml", 0xDC},     {"Yacute", 0xDD},   {"THORN", 0xDE},
    {"agrave", 0xE0},   {"aacute", 0xE1},   {"acirc", 0xE2},    {"atilde", 0xE3},
    {"auml", 0xE4},     {"aring", 0xE5},    {"aelig", 0xE6},    {"ccedil", 0xE7},
    {"egrave", 0xE8},   {"eacute", 0xE9},   {"ecirc", 0xEA},    {"euml", 0xEB},
    {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},    {"iuml", 0xEF},
    {"eth", 0xF0},      {"ntilde", 0xF1},   {"ograve", 0xF2},   {"oacute", 0xF3},
    {"ocirc", 0xF4},    {"otilde", 0xF5},   {"ouml", 0xF6},     {"oslash", 0xF8},
    {"ugrave", 0xF9},   {"uacute", 0xFA},   {"ucirc", 0xFB},    {"uuml", 0xFC},
    {"yacute", 0xFD},   {"thorn", 0xFE},    {"yuml", 0xFF},     {"OElig", 0x152},
    {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},
    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"Alpha", 0x391},
    {"alpha", 0x3B1},   {"beta", 0x3B2},    {"gamma", 0x3B3},   {"delta", 0x3B4},
    {"pi", 0x3C0},      {"sigma", 0x3C3},   {"mu", 0x3BC},      {"Omega", 0x3A9},
    {"omega", 0x3C9},   {"infin", 0x221E},  {"ne", 0x2260},     {"le", 0x2264},
    {"ge", 0x2265},     {"minus", 0x2212},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A}};

// Opening and closing tags of these names both end the current line, so "<p>a</p><p>b</p>" puts
// two breaks between a and b, which finish() keeps as one empty line. Entries must be lower case,
// because tag() lowers the name before the lookup.
constexpr std::string_view kBlockTags[] = {
    "p",      "div",      "br",         "li",      "h1",      "h2",         "h3",      "h4",
    "h5",     "h6",       "tr",         "table",   "ul",      "ol",         "section", "article",
    "header", "footer",   "blockquote", "pre",     "hr",      "dt",         "dd",      "address",
    "form",   "nav",      "main",       "aside",   "figure",  "figcaption", "title",   "caption",
    "dl",     "fieldset", "legend",     "details", "summary", "tbody",      "thead",   "tfoot",
    "option", "body",     "html"};

// What these elements hold is skipped as raw characters, not parsed, so markup inside a script's
// strings has no effect.
constexpr std::string_view kHiddenTags[] = {"script", "style",  "template", "noscript",
                                            "object", "iframe", "svg",      "math"};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can have for bytes from 0x80 up.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// N is deduced from the array, so tag lists of different lengths share this one linear search.
template <std::size_t N>
bool among(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// The charset a meta tag names in the first bytes of the page, lower case, or "".
std::string declaredCharset(std::string_view bytes) {
  const std::string head = lowerAscii(bytes.substr(0, 4096));
  std::size_t at = 0;
  while ((at = head.find("charset", at)) != std::string::npos) {
    std::size_t i = at + 7;
    // The search position moves on before the checks, so a "charset" with no "=" after it is
    // passed over and cannot be found again.
    at = i;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
    if (i >= head.size() || head[i] != '=') continue;
    ++i;
    while (i < head.size() && (head[i] == ' ' || head[i] == '"' || head[i] == '\'')) ++i;
    // Takes the longest run of name characters: charset="ISO-8859-1" gives "iso-8859-1", the
    // quotes left out. An empty run sends the loop on to the next match.
    std::size_t end = i;
    while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) ||
                                 head[end] == '-' || head[end] == '_' || head[end] == ':')) {
      ++end;
    }
    if (end > i) return head.substr(i, end - i);
  }
  return {};
}

// A byte-order mark outranks the meta tag, so the declaration is not even looked up when one is
// present.
std::string decodePage(const std::string& bytes) {
  const std::string_view b(bytes);
  const bool bom =
      b.rfind("\xEF\xBB\xBF", 0) == 0 || b.rfind("\xFF\xFE", 0) == 0 || b.rfind("\xFE\xFF", 0) == 0;
  if (!bom) {
    const std::string cs = declaredCharset(b);
    // A page declared as UTF-8 goes straight to decodeText, which is also the fallback when
    // decodeWithCharset gives nothing for the declared name.
    if (!cs.empty() && cs != "utf-8" && cs != "utf8") {
      if (auto decoded = decodeWithCharset(b, cs)) return *decoded;
    }
  }
  auto decoded = decodeText(b);
  if (!decoded) throw ReadingFailure("This web page could not be read as text.");
  return decoded->text;
}

class HtmlText {
 public:
  explicit HtmlText(std::string_view in) : in_(in) {}

  std::string run() {
    // Every turn moves pos_ forward, which is what ends the loop; any new branch has to do the
    // same.
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      // When tag() returns false it has left pos_ where it was, so the "<" falls through to text()
      // and is printed, as in "a < b".
      if (c == '<' && tag()) continue;
      if (c == '&') {
        entity();
        continue;
      }
      text(c);
      ++pos_;
    }
    return finish();
  }

 private:
  void text(char c) {
    // Outside preformatted text a run of white space is only remembered. It becomes one space when
    // the next character arrives, and nothing at the start of the output or of a line.
    if (pre_ == 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')) {
      pendingSpace_ = true;
      return;
    }
    if (pendingSpace_ && !out_.empty() && out_.back() != '\n' && out_.back() != ' ') out_ += ' ';
    pendingSpace_ = false;
    out_ += c;
  }

  // Sending the bytes through text() makes "&#32;" collapse like a typed space, while "&nbsp;"
  // survives: its UTF-8 bytes, C2 A0, are not among the white space tested there.
  void textCodePoint(std::uint32_t cp) {
    std::string s;
    tessaline::base::appendUtf8(s, cp);
    for (const char c : s) text(c);
  }

  // Drops the pending space and any spaces already written, so a line does not end in blanks.
  // Repeated calls do add repeated breaks, which finish() limits.
  void newline() {
    pendingSpace_ = false;
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    out_ += '\n';
  }

  void entity() {
    const std::size_t semi = in_.find(';', pos_);
    // With a distance of at most 12 the name has at most 11 characters, so a bare "&" in prose is
    // not paired with a semicolon much further on. Only the "&" is consumed here; what follows is
    // read as usual.
    if (semi == std::string_view::npos || semi - pos_ > 12) {
      text('&');
      ++pos_;
      return;
    }
    const std::string_view name = in_.substr(pos_ + 1, semi - pos_ - 1);
    std::uint32_t cp = 0;
    if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string digits(name.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      // The digits must be used up entirely: "&#12a;" stops at the "a", leaves cp at 0 and is
      // printed as written.
      if (!digits.empty() && end == digits.c_str() + digits.size()) {
        // Zero and values beyond the Unicode range become the replacement character, not 0,
        // because 0 means "not recognised" further down.
        cp = v == 0 || v > 0x10FFFF ? 0xFFFD : static_cast<std::uint32_t>(v);
        // Pages often number characters by their Windows-1252 byte, so 0x80 to 0x9F is mapped
        // through that table: "&#150;" is 0x96, an en dash there.
        if (cp >= 0x80 && cp <= 0x9F) cp = windows1252ToCodePoint(static_cast<unsigned char>(cp));
      }
    } else {
      // The comparison keeps case, since "Dagger" and "dagger" are different characters.
      for (const auto& [n, v] : kEntities) {
        if (n == name) cp = v;
      }
    }
    // An unknown reference prints its "&" and moves on one character, so the name and semicolon
    // follow as plain text.
    if (cp == 0) {
      text('&');
      ++pos_;
      return;
    }
    textCodePoint(cp);
    pos_ = semi + 1;
  }

  // Handles a tag, comment or declaration at pos_; false when "<" is just text.
  bool tag() {
    const std::string_view rest = in_.substr(pos_);
    if (rest.rfind("<!--", 0) == 0) {
      const std::size_t end = in_.find("-->", pos_ + 4);
      // A comment that is not closed takes the rest of the page with it; the same goes for
      // declarations and unfinished tags below.
      pos_ = end == std::string_view::npos ? in_.size() : end + 3;
      return true;
    }
    if (rest.size() < 2) return false;
    const char next = rest[1];
    if (next == '!' || next == '?') {
      const std::size_t end = in_.find('>', pos_);
      pos_ = end == std::string_view::npos ? in_.size() : end + 1;
      return true;
    }
    const bool closing = next == '/';
    std::size_t i = pos_ + (closing ? 2 : 1);
    // A name must begin with a letter, so "<3" and "</>" stay in the text.
    if (i >= in_.size() || !std::isalpha(static_cast<unsigned char>(in_[i]))) return false;
    const std::size_t nameStart = i;
    while (i < in_.size() &&
           (std::isalnum(static_cast<unsigned char>(in_[i])) || in_[i] == '-' || in_[i] == ':')) {
      ++i;
    }
    const std::string name = lowerAscii(in_.substr(nameStart, i - nameStart));
    // Skip attributes, honouring quotes so a ">" inside a value does not end the tag.
    char quote = 0;
    while (i < in_.size()) {
      const char c = in_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
      ++i;
    }
    pos_ = i < in_.size() ? i + 1 : in_.size();

    // Only an opening tag starts a skip. A stray closing one matches none of the later cases and
    // adds nothing.
    if (!closing && among(kHiddenTags, name)) {
      skipUntilClose(name);
      return true;
    }
    // Counts nesting, and stops at 0 so that a surplus closing tag cannot make the depth negative
    // and upset the test in text().
    if (name == "pre" || name == "textarea") pre_ = closing ? std::max(0, pre_ - 1) : pre_ + 1;
    if (name == "td" || name == "th") {
      // The separator goes in front of a cell, and only when the line already holds something. For
      // "<tr><td>a</td><td>b</td></tr>" the row starts a new line, a is written bare, and the
      // second cell adds " | ", giving "a | b".
      if (!closing && !out_.empty() && out_.back() != '\n') {
        pendingSpace_ = false;
        while (!out_.empty() && out_.back() == ' ') out_.pop_back();
        out_ += " | ";
      }
      return true;
    }
    if (among(kBlockTags, name)) newline();
    return true;
  }

  // Looks for the closing tag in any letter case, trying each "<" in turn. When none is left, or
  // too few characters remain to hold it, the rest of the page is skipped.
  void skipUntilClose(const std::string& name) {
    const std::string needle = "</" + name;
    std::size_t end = pos_;
    for (;; ++end) {
      end = in_.find('<', end);
      if (end == std::string_view::npos || end + needle.size() > in_.size()) {
        pos_ = in_.size();
        return;
      }
      if (lowerAscii(in_.substr(end, needle.size())) == needle) break;
    }
    // Steps past the ">" as well, so the remains of the closing tag do not show up as text.
    const std::size_t gt = in_.find('>', end);
    pos_ = gt == std::string_view::npos ? in_.size() : gt + 1;
  }

  std::string finish() {
    // Trim spaces around line ends and keep at most one empty line in a row.
    std::string out;
    std::size_t newlines = 0;
    for (const char c : out_) {
      if (c == '\n') {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        // Two breaks in a row make one empty line, so "a\n\n\n\nb" becomes "a\n\nb". Breaks before
        // the first text are dropped.
        if (++newlines <= 2 && !out.empty()) out += '\n';
        continue;
      }
      // Spaces at the start of a line go without resetting the count, so lines holding only spaces
      // count as empty.
      if (c == ' ' && (out.empty() || out.back() == '\n')) continue;
      newlines = 0;
      out += c;
    }
    return out;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::string out_;
  bool pendingSpace_ = false;
  // Depth of open pre and textarea elements; above 0, white space is copied as it stands.
  int pre_ = 0;
};

}  // namespace

ExtractedText readHtml(const std::string& bytes) {
  ExtractedText out;
  out.format = "html";
  // A named local on purpose: HtmlText keeps a view, so the string must live until run() returns.
  const std::string page = decodePage(bytes);
  out.text = HtmlText(page).run();
  return out;
}

}  // namespace engine::documents
