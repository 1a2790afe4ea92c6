// Pattern detectors: every regular expression runs in one pass over the text (Hyperscan, or RE2
// one pattern at a time), and each hit goes through the check of its kind before it counts.
#include <re2/re2.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "privacy/detectors.hpp"
#include "privacy/pattern_table.hpp"
#include "privacy/public_sources.hpp"
#include "privacy/validators.hpp"

#ifdef TESSALINE_HAVE_HYPERSCAN
#include "privacy/hyperscan_layout.hpp"
#endif

namespace engine::privacy::detail {
namespace {

namespace v = validators;

// 32-bit offsets: a dense text has millions of hits (findPatterns refuses texts past 4 GB).
struct Hit {
  std::uint32_t id;
  std::uint32_t from;
  std::uint32_t to;
};

// Orders `items` by pattern, then by `key` within each pattern. Hits arrive from Hyperscan in the
// order their values end and from RE2 one pattern at a time in the order they start, so each
// pattern's share is usually in order already: many items are sorted by counting the patterns,
// and within one only where it is not; a few (a short text's) by one sort, which costs less than
// a pass over every pattern. Either way the order is that of one sort by (pattern, key), as items
// of equal pattern and key are the same.
template <typename Item, typename Key>
void sortByPattern(std::vector<Item>& items, Key key) {
  const auto less = [&](const Item& a, const Item& b) { return key(a) < key(b); };
  if (items.size() < 32) {
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      return a.id != b.id ? a.id < b.id : less(a, b);
    });
    return;
  }
  std::uint32_t starts[kPatternCount + 1] = {};
  for (const Item& item : items) ++starts[item.id + 1];
  for (std::size_t id = 1; id <= kPatternCount; ++id) starts[id] += starts[id - 1];
  std::vector<Item> sorted(items.size());
  std::uint32_t next[kPatternCount];
  std::copy(starts, starts + kPatternCount, next);
  for (const Item& item : items) sorted[next[item.id]++] = item;
  for (std::size_t id = 0; id < kPatternCount; ++id) {
    const auto first = sorted.begin() + starts[id];
    const auto last = sorted.begin() + starts[id + 1];
    if (!std::is_sorted(first, last, less)) std::sort(first, last, less);
  }
  items.swap(sorted);
}

// ---------------------------------------------------------------------------------------------
// Context helpers.

// The `window` bytes before `pos` in lower case; on the stack, as every check looks at a few
// dozen bytes at most.
class LowerWindow {
 public:
  LowerWindow(std::string_view text, std::size_t pos, std::size_t window) {
    const std::size_t start = pos > window ? pos - window : 0;
    const std::size_t n = pos - start;
    char* out = buffer_;
    if (n > sizeof buffer_) {
      long_.resize(n);
      out = long_.data();
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = lowerAscii(text[start + i]);
    view_ = std::string_view(out, n);
  }
  LowerWindow(const LowerWindow&) = delete;
  LowerWindow& operator=(const LowerWindow&) = delete;
  std::string_view view() const { return view_; }

 private:
  char buffer_[64];
  std::string long_;
  std::string_view view_;
};

bool anyOf(std::string_view window, std::initializer_list<std::string_view> words) {
  for (const auto w : words)
    if (window.find(w) != std::string_view::npos) return true;
  return false;
}

char before(std::string_view text, std::size_t pos) {
  return pos > 0 ? text[pos - 1] : ' ';
}
char after(std::string_view text, std::size_t pos) {
  return pos < text.size() ? text[pos] : ' ';
}

// Numbers that are part of a longer token (a version, an order id with letters, a hash) are not
// values of their own.
bool embedded(std::string_view text, std::size_t from, std::size_t to) {
  const char b = before(text, from);
  const char a = after(text, to);
  if (isAsciiAlnum(b) || b == '_' || isAsciiAlnum(a) || a == '_') return true;
  if ((b == '.' || b == '-' || b == '/' || b == ':') && from >= 2 && isAsciiAlnum(text[from - 2]))
    return true;
  if ((a == '.' || a == '-' || a == '/' || a == ':') && to + 1 < text.size() &&
      std::isdigit(static_cast<unsigned char>(text[to + 1])))
    return true;
  return false;
}

// Words before a number that say it is an identifier of something other than a person.
bool negativeIdContext(std::string_view text, std::size_t from) {
  const LowerWindow w(text, from, 24);
  return anyOf(w.view(), {"order",      "invoice", "ticket", "tracking", "ref", "build",
                          "version",    "serial",  "sku",    "item",     "txn", "transaction",
                          "request id", "req",     "trace",  "span",     "pid", "port",
                          "job",        "batch",   "commit", "po ",      "po#", "id:",
                          "id ",        "#",       "isbn",   "page",     "line"});
}

bool versionContext(std::string_view text, std::size_t from) {
  const char b = before(text, from);
  if (b == 'v' || b == 'V') return true;
  const LowerWindow w(text, from, 16);
  return anyOf(w.view(), {"version", "ver.", "release", "build", "firmware", "v.", "kernel",
                          "python", "node", "openssl", "chrome", "ios ", "android", "upgrade",
                          "update to", "sdk", "api level", "==", ">="});
}

Finding make(std::size_t from, std::size_t to, const char* category, double confidence,
             const char* detector, bool uncertain = false) {
  return Finding{from, to, category, confidence, detector, uncertain};
}

// Trims trailing punctuation that ends a sentence rather than the value.
std::size_t trimTrailing(std::string_view text, std::size_t from, std::size_t to) {
  int parens = 0;
  for (std::size_t i = from; i < to; ++i) parens += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
  while (to > from) {
    const char c = text[to - 1];
    if (c == ')' && parens < 0) {
      ++parens;
      --to;
      continue;
    }
    if (std::strchr(".,;:!?'\"]}>*", c) != nullptr) {
      --to;
      continue;
    }
    break;
  }
  return to;
}

bool isPlaceholderAt(std::string_view value) {
  return !value.empty() && (value.front() == '[' || value.front() == '<' || value.front() == '$' ||
                            value.front() == '%' || value.front() == '{');
}

// Values after a "password:" or "token=" that are not secrets.
bool looksLikeSecretValue(std::string_view value, bool passwordKey) {
  if (value.size() < 4 || isPlaceholderAt(value)) return false;
  // The longest word below is 11 bytes: the start of the value in lower case is enough.
  const LowerWindow lower(value, std::min<std::size_t>(value.size(), 16), 16);
  static constexpr std::string_view nonSecrets[] = {
      "null",      "none",      "true",      "false",       "undefined",  "required", "optional",
      "string",    "empty",     "redacted",  "hidden",      "masked",     "xxxx",     "****",
      "your",      "example",   "changeme_", "process.env", "os.environ", "env(",     "getenv",
      "config.",   "settings.", "self.",     "this.",       "secret",     "password", "token",
      "sensitive", "not set",   "unset",     "n/a",         "tbd"};
  for (const auto ns : nonSecrets)
    if (lower.view().starts_with(ns)) return false;
  bool digit = false, upper = false, lowerCase = false, symbol = false;
  for (const char c : value) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c >= 'A' && c <= 'Z')
      upper = true;
    else if (c >= 'a' && c <= 'z')
      lowerCase = true;
    else
      symbol = true;
  }
  if (!passwordKey) {
    // Tokens and keys are long and mixed.
    return value.size() >= 8 && (digit || symbol) && (lowerCase || upper);
  }
  // Passwords: anything but a plain lower-case word.
  return digit || symbol || upper || value.size() >= 10;
}

// Where the identifier starting at `s` ends: groups of capitals and digits joined by "-", "/" or
// ".", or by one space when the next group has a digit ("MH12 20110012345"). Returns `s` when
// the value runs on into a word ("12th").
std::size_t cuedValueEnd(std::string_view text, std::size_t s) {
  const auto groupEnd = [&](std::size_t i) {
    while (i < text.size() &&
           ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '0' && text[i] <= '9')))
      ++i;
    return i;
  };
  std::size_t e = groupEnd(s);
  if (e == s) return s;
  for (int groups = 1; groups < 6 && e + 1 < text.size(); ++groups) {
    const char sep = text[e];
    if (sep != '-' && sep != '/' && sep != '.' && sep != ' ') break;
    const std::size_t g = groupEnd(e + 1);
    if (g == e + 1 || (g < text.size() && (isAsciiAlnum(text[g]) || text[g] == '_'))) break;
    if (sep == ' ') {
      bool digit = false;
      for (std::size_t k = e + 1; k < g; ++k) digit |= text[k] >= '0' && text[k] <= '9';
      if (!digit || g - e - 1 < 3) break;
    }
    e = g;
  }
  if (e < text.size() && (isAsciiAlnum(text[e]) || text[e] == '_')) return s;
  return e;
}

// "2023", "2023-24", "2019/2020": a year or a financial year, not an identifier.
bool yearLike(std::string_view v) {
  const auto year = [](std::string_view y) {
    return y.size() == 4 && (y.starts_with("19") || y.starts_with("20")) &&
           std::all_of(y.begin(), y.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (year(v)) return true;
  if (v.size() < 7 || !year(v.substr(0, 4)) || (v[4] != '-' && v[4] != '/')) return false;
  const std::string_view rest = v.substr(5);
  return year(rest) || (rest.size() == 2 && std::isdigit(static_cast<unsigned char>(rest[0])) &&
                        std::isdigit(static_cast<unsigned char>(rest[1])));
}

// Words before a date that make it a date of birth, in the product's languages (जन्म is Hindi's).
bool birthContext(std::string_view text, std::size_t from) {
  return contextBefore(text, from, 40,
                       {"born", "birth", "dob", "d.o.b", "geboren", "geb.", "n\xC3\xA9", "nato",
                        "nacido", "geburtsdatum", "naissance", "nacimiento", "urodzenia",
                        "do\xC4\x9F"
                        "um",
                        "\xE0\xA4\x9C\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xAE"});
}

// A numeric date (14/03/1985, 2024-03-14, 14.03.1985): dates after a phone word are not numbers.
bool dateShaped(std::string_view v) {
  std::size_t lens[3] = {0, 0, 0};
  int k = 0;
  char sep = 0;
  for (const char c : v) {
    if (c >= '0' && c <= '9') {
      ++lens[k];
      continue;
    }
    if ((c != '/' && c != '-' && c != '.') || (sep != 0 && sep != c) || k == 2) return false;
    sep = c;
    ++k;
  }
  if (k != 2 || lens[1] < 1 || lens[1] > 2) return false;
  return (lens[0] == 4 && lens[2] <= 2 && lens[2] >= 1) ||
         (lens[0] <= 2 && lens[0] >= 1 && (lens[2] == 2 || lens[2] == 4));
}

// Values after a password or PIN cue: a quoted value to its closing quote, otherwise up to the
// next white space without the sentence's closing punctuation.
std::pair<std::size_t, std::size_t> cuedSecret(std::string_view text, std::size_t s) {
  if (text[s] == '"' || text[s] == '\'') {
    const std::size_t close = text.find(text[s], s + 1);
    if (close != std::string_view::npos && close - s <= 128 &&
        text.substr(s, close - s).find('\n') == std::string_view::npos)
      return {s + 1, close};
  }
  std::size_t e = s;
  int parens = 0;
  while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e]))) {
    parens += text[e] == '(' ? 1 : text[e] == ')' ? -1 : 0;
    ++e;
  }
  while (e > s &&
         (std::strchr(".,;", text[e - 1]) != nullptr || (text[e - 1] == ')' && parens < 0))) {
    if (text[e - 1] == ')') ++parens;
    --e;
  }
  return {s, e};
}

bool allDigits(std::string_view v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A case number after a court's cue word: an optional department (a Roman numeral, a letter
// code of up to five letters) and then number/year ("I C 123/23", "2023/456", "21/01234").
std::size_t caseValueEnd(std::string_view text, std::size_t s) {
  const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = s;
  for (int words = 0; words < 2 && i < text.size() && isUpper(text[i]); ++words) {
    std::size_t k = i;
    while (k < text.size() && k - i < 5 && (isUpper(text[k]) || (text[k] >= 'a' && text[k] <= 'z')))
      ++k;
    if (k < text.size() && text[k] == '.') ++k;
    if (k >= text.size() || text[k] != ' ') return s;
    i = k + 1;
  }
  const std::size_t numberStart = i;
  while (i < text.size() && isDigit(text[i]) && i - numberStart < 6) ++i;
  if (i == numberStart || i >= text.size() || text[i] != '/') return s;
  const std::size_t yearStart = ++i;
  while (i < text.size() && isDigit(text[i]) && i - yearStart < 6) ++i;
  if (i == yearStart || (i < text.size() && isAsciiAlnum(text[i]))) return s;
  return i;
}

// A national identifier after its cue ("Aadhaar:", "PESEL", "T.C. Kimlik No"): digit groups
// joined by single spaces or hyphens, or a DNI's digits and letter. A typo in its check digit
// does not make it less identifying, so a value that fails its check is still hidden, as one
// to review.
std::optional<Finding> cuedNationalId(std::string_view text, std::size_t from, std::size_t to) {
  const std::size_t s = to - 1;
  std::size_t e = s;
  std::size_t alnum = 0;
  std::size_t digits = 0;
  while (e < text.size()) {
    const char c = text[e];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      ++alnum;
      digits += c >= '0' && c <= '9' ? 1 : 0;
      ++e;
    } else if ((c == ' ' || c == '-') && e + 1 < text.size() && e > s &&
               std::isdigit(static_cast<unsigned char>(text[e + 1])) &&
               std::isdigit(static_cast<unsigned char>(text[e - 1]))) {
      ++e;
    } else {
      break;
    }
  }
  if (e < text.size() && (isAsciiAlnum(text[e]) || text[e] == '_')) return std::nullopt;
  if (alnum < 6 || alnum > 20 || digits < 6) return std::nullopt;
  const std::string_view value = text.substr(s, e - s);
  const LowerWindow cueWindow(text, s, s - from);
  const std::string_view cue = cueWindow.view();
  const bool separator = cue.find_first_of(":#") != std::string_view::npos ||
                         anyOf(cue, {" no", " nr", "number", "numaras"});
  bool valid = false;
  if (anyOf(cue, {"aadha", "uid", "\xE0\xA4\x86"}))
    valid = v::aadhaar(value);
  else if (anyOf(cue, {"ssn", "social"}))
    valid = v::usSsn(value);
  else if (anyOf(cue, {"pesel"}))
    valid = v::polishPesel(value);
  else if (anyOf(cue, {"kimlik", "tckn"}))
    valid = v::turkishKimlik(value);
  else if (anyOf(cue, {"dni"})) {
    // "dni" is also Polish for "days": only with a separator is it the Spanish card.
    if (!separator) return std::nullopt;
    valid = v::spanishDni(value);
  } else if (anyOf(cue, {"nir", "curit"}))
    valid = v::frenchNir(value);
  else
    valid = digits == 11;  // the German tax identifier has eleven digits
  if (valid) return make(s, e, "nationalId", 0.97, "pattern.nationalIdCue");
  return make(s, e, "nationalId", 0.7, "pattern.nationalIdCue", true);
}

// ---------------------------------------------------------------------------------------------
// The checks of each kind: one function for a kind (or for kinds checked alike), given the hit,
// returning its finding or nothing.

// A hit as its check reads it: the text, the kind, where the value lies and the value itself, and
// whether the mode is one of the strict ones.
struct PatternHit {
  std::string_view text;
  Kind kind;
  std::size_t from;
  std::size_t to;
  std::string_view value;
  bool strict;
};

std::optional<Finding> checkPem(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  // The block runs to its END line; a cut-off key is hidden to the end of its base64 body.
  const std::size_t end = text.find("-----END", to);
  std::size_t stop = 0;
  if (end != std::string_view::npos && end - to < 64 * 1024) {
    const std::size_t close = text.find("-----", end + 8);
    stop = close == std::string_view::npos ? text.size() : close + 5;
  } else {
    stop = to;
    while (stop < text.size() &&
           (isAsciiAlnum(text[stop]) || std::strchr("+/=\r\n :-", text[stop])))
      ++stop;
  }
  return make(from, stop, "privateKey", 0.99, "pattern.privateKey");
}

std::optional<Finding> checkProviderKey(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to) && !(before(text, from) == '"' || before(text, from) == '\''))
    if (isAsciiAlnum(before(text, from)) || isAsciiAlnum(after(text, to))) return std::nullopt;
  if (value.rfind("sk-", 0) == 0) {
    if (value.size() < 23) return std::nullopt;
    // "sk-" also starts ordinary hyphenated words; a key has digits and the spread of a
    // random string.
    const bool digit =
        std::any_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digit || v::entropy(value) < 3.5) return std::nullopt;
  }
  return make(from, to, kind == Kind::providerKey ? "apiKey" : "accessToken", 0.98,
              kind == Kind::providerKey ? "pattern.providerKey" : "pattern.providerToken");
}

std::optional<Finding> checkJwt(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (value.size() < 36) return std::nullopt;
  return make(from, to, "accessToken", 0.98, "pattern.jwt");
}

std::optional<Finding> checkBearer(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  std::size_t s = from + 6;
  while (s < to && std::isspace(static_cast<unsigned char>(text[s]))) ++s;
  if (!looksLikeSecretValue(text.substr(s, to - s), false)) return std::nullopt;
  return make(s, to, "accessToken", 0.95, "pattern.bearer");
}

std::optional<Finding> checkKeyValueSecret(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  // The value starts after the separator and any quote.
  std::size_t s = from;
  if (kind == Kind::keyValueSecret) {
    while (s < to && !(text[s] == '=' || text[s] == ':')) ++s;
    while (s < to &&
           (text[s] == '=' || text[s] == ':' || text[s] == '>' ||
            std::isspace(static_cast<unsigned char>(text[s])) || text[s] == '"' || text[s] == '\''))
      ++s;
  } else {
    s = to;
    while (s > from && !std::isspace(static_cast<unsigned char>(text[s - 1])) &&
           text[s - 1] != '"' && text[s - 1] != '\'' && text[s - 1] != ':')
      --s;
  }
  const std::size_t e = trimTrailing(text, s, to);
  if (e <= s) return std::nullopt;
  std::string key(text.substr(from, s - from));
  for (char& c : key) c = lowerAscii(c);
  const bool isPassword = kind == Kind::passwordPhrase || key.find("pass") != std::string::npos ||
                          key.find("pwd") != std::string::npos || key.find("mot de") == 0;
  const std::string_view secret = text.substr(s, e - s);
  if (!looksLikeSecretValue(secret, isPassword)) return std::nullopt;
  const char* category = isPassword                                 ? "password"
                         : (key.find("token") != std::string::npos) ? "accessToken"
                                                                    : "apiKey";
  return make(s, e, category, isPassword ? 0.93 : 0.9, "pattern.keyValueSecret");
}

std::optional<Finding> checkConnectionUri(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t e = trimTrailing(text, from, to);
  const bool withLogin = value.find('@') != std::string_view::npos;
  return make(from, e, "connectionString", withLogin ? 0.98 : 0.9, "pattern.connectionString");
}

std::optional<Finding> checkConnectionAdo(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  return make(from, to, "connectionString", 0.95, "pattern.connectionString");
}

std::optional<Finding> checkCredentialUrl(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t e = trimTrailing(text, from, to);
  return make(from, e, "credentialInUrl", 0.97, "pattern.credentialInUrl");
}

std::optional<Finding> checkEmail(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t at = value.find('@');
  const std::string_view local = value.substr(0, at);
  if (local.empty() || local.front() == '.' || local.back() == '.' ||
      local.find("..") != std::string_view::npos)
    return std::nullopt;
  const std::size_t dot = value.rfind('.');
  std::string tld(value.substr(dot + 1));
  for (char& c : tld) c = lowerAscii(c);
  static constexpr std::string_view files[] = {"png", "jpg", "jpeg", "gif", "svg", "webp", "css",
                                               "js",  "ts",  "py",   "rb",  "map", "zip"};
  for (const auto f : files)
    if (tld == f) return std::nullopt;
  if (before(text, from) == '@' || after(text, to) == '@') return std::nullopt;
  return make(from, to, "email", 0.98, "pattern.email");
}

std::optional<Finding> checkUrl(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t e = trimTrailing(text, from, to);
  if (e - from < 8 || publicSourceLink(text.substr(from, e - from))) return std::nullopt;
  return make(from, e, "url", 0.9, "pattern.url");
}

std::optional<Finding> checkIpv4(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (!v::ipv4(value) || versionContext(text, from)) return std::nullopt;
  const char b = before(text, from);
  const char a = after(text, to);
  if (b == '.' ||
      (a == '.' && to + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[to + 1]))))
    return std::nullopt;
  return make(from, to, "ipAddress", 0.95, "pattern.ipv4");
}

std::optional<Finding> checkIpv6(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const char b = before(text, from);
  const char a = after(text, to);
  if (isAsciiAlnum(b) || b == ':' || b == '_' || isAsciiAlnum(a) || a == '_') return std::nullopt;
  int groups = 0;
  bool digit = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != ':' && (i == 0 || value[i - 1] == ':')) ++groups;
    digit |= value[i] >= '0' && value[i] <= '9';
  }
  if (groups < 3 || !digit || !v::ipv6(value)) return std::nullopt;
  return make(from, to, "ipAddress", 0.95, "pattern.ipv6");
}

std::optional<Finding> checkPhone(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to) && value.front() != '+' && value.front() != '(') return std::nullopt;
  if (value.front() == '+' && isAsciiAlnum(before(text, from))) return std::nullopt;
  const std::string digits = v::digitsOf(value);
  if (digits.size() < 8 || digits.size() > 15) return std::nullopt;
  if (versionContext(text, from)) return std::nullopt;
  // Dates and times written with dots or dashes are not phone numbers.
  const bool phoneWord =
      contextBefore(text, from, 32,
                    {"phone", "mobile", "tel", "call", "whatsapp", "contact", "fax", "cell", "ph.",
                     "ph:", "telefon", "t\xC3\xA9l", "handy", "reach", "sms", "dial"});
  if (negativeIdContext(text, from) && !phoneWord) return std::nullopt;
  double confidence = 0.9;
  bool uncertain = false;
  if (value.front() != '+' && value.front() != '(' &&
      value.find_first_of(" -./") == std::string_view::npos) {
    // A bare run of digits: only with a phone word nearby is it surely a phone number.
    confidence = phoneWord ? 0.93 : 0.7;
    uncertain = !phoneWord;
  } else if (phoneWord) {
    confidence = 0.97;
  }
  return make(from, to, "phone", confidence, "pattern.phone", uncertain);
}

std::optional<Finding> checkCreditCard(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to)) return std::nullopt;
  // Separators, when used, are all the same.
  char sep = 0;
  for (const char c : value) {
    if (c == ' ' || c == '-') {
      if (sep != 0 && sep != c) return std::nullopt;
      sep = c;
    }
  }
  const bool cardWord = contextBefore(text, from, 40,
                                      {"card", "visa", "mastercard", "amex", "rupay", "credit",
                                       "debit", "karte", "carte", "tarjeta"});
  const std::string digits = v::digitsOf(value);
  if (!v::creditCard(value) || digits.size() < 13) {
    // Issuers beyond the common ones, and 12-digit cards, only when a card is named (and
    // not an Aadhaar card, whose 12 digits have their own check). The card words are among
    // `cardWord`'s, and the checksum is cheaper than reading the words again.
    if (!cardWord || !v::luhn(digits) ||
        !contextBefore(text, from, 40, {"card", "karte", "carte", "tarjeta"}) ||
        contextBefore(text, from, 48, {"aadhaar", "aadhar", "uid"}))
      return std::nullopt;
  }
  if (!cardWord && negativeIdContext(text, from)) return std::nullopt;
  return make(from, to, "creditCard", cardWord ? 0.99 : 0.95, "pattern.creditCard");
}

std::optional<Finding> checkIban(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (!v::iban(value)) return std::nullopt;
  return make(from, to, "iban", 0.99, "pattern.iban");
}

std::optional<Finding> checkSsn(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to)) return std::nullopt;
  if (!v::usSsn(value)) return std::nullopt;
  const bool word = contextBefore(text, from, 40, {"ssn", "social security", "ss#", "tin"});
  if (!word && value[3] == ' ') return std::nullopt;  // spaced groups need the word
  if (!word && negativeIdContext(text, from)) return std::nullopt;
  return make(from, to, "nationalId", word ? 0.99 : 0.93, "pattern.usSsn");
}

std::optional<Finding> checkAadhaar(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to)) return std::nullopt;
  if (!v::aadhaar(value)) return std::nullopt;
  const bool word = contextBefore(
      text, from, 48,
      {"aadhaar", "aadhar", "uid", "uidai", "\xE0\xA4\x86\xE0\xA4\xA7\xE0\xA4\xBE\xE0\xA4\xB0"});
  const bool grouped = value.size() == 14;
  if (!word && !grouped && (negativeIdContext(text, from) || !strict)) return std::nullopt;
  if (!word && negativeIdContext(text, from)) return std::nullopt;
  return make(from, to, "nationalId",
              word      ? 0.99
              : grouped ? 0.9
                        : 0.6,
              "pattern.aadhaar", !word && !grouped);
}

std::optional<Finding> checkPan(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (!v::indianPan(value)) return std::nullopt;
  const bool word = contextBefore(text, from, 40, {"pan", "permanent account", "income tax"});
  return make(from, to, "nationalId", word ? 0.98 : 0.85, "pattern.indianPan", !word);
}

std::optional<Finding> checkDni(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (!v::spanishDni(value)) return std::nullopt;
  return make(from, to, "nationalId", 0.95, "pattern.spanishDni");
}

std::optional<Finding> checkFiscalCode(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (!v::italianFiscalCode(value)) return std::nullopt;
  return make(from, to, "nationalId", 0.98, "pattern.italianFiscalCode");
}

std::optional<Finding> checkNir(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to) || !v::frenchNir(value)) return std::nullopt;
  return make(from, to, "nationalId", 0.97, "pattern.frenchNir");
}

std::optional<Finding> checkElevenDigits(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to) || !v::polishPesel(value)) return std::nullopt;
  const bool word = contextBefore(text, from, 40, {"pesel"});
  if (!word && (!strict || negativeIdContext(text, from))) return std::nullopt;
  return make(from, to, "nationalId", word ? 0.97 : 0.6, "pattern.polishPesel", !word);
}

std::optional<Finding> checkNineDigits(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to)) return std::nullopt;
  if (contextBefore(text, from, 40, {"bsn", "burgerservicenummer", "sofinummer"}) &&
      v::dutchBsn(value))
    return make(from, to, "nationalId", 0.97, "pattern.dutchBsn");
  if (contextBefore(text, from, 40, {"ssn", "social security"}) && v::usSsn(value))
    return make(from, to, "nationalId", 0.95, "pattern.usSsn");
  return std::nullopt;
}

std::optional<Finding> checkBankContext(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  std::size_t s = to;
  while (s > from && (std::isdigit(static_cast<unsigned char>(text[s - 1])) || text[s - 1] == ' ' ||
                      text[s - 1] == '-'))
    --s;
  while (s < to && !std::isdigit(static_cast<unsigned char>(text[s]))) ++s;
  const std::string digits = v::digitsOf(text.substr(s, to - s));
  // Up to 30 digits: a French RIB has 23, a Polish NRB 26.
  if (digits.size() < 6 || digits.size() > 30 || embedded(text, s, to)) return std::nullopt;
  return make(s, to, "bankAccount", 0.95, "pattern.bankAccount");
}

std::optional<Finding> checkBankContextAfter(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  std::size_t e = from;
  while (e < to &&
         (std::isdigit(static_cast<unsigned char>(text[e])) || text[e] == ' ' || text[e] == '-'))
    ++e;
  while (e > from && !std::isdigit(static_cast<unsigned char>(text[e - 1]))) --e;
  const std::string digits = v::digitsOf(text.substr(from, e - from));
  if (digits.size() < 6 || digits.size() > 30 || embedded(text, from, e)) return std::nullopt;
  return make(from, e, "bankAccount", 0.95, "pattern.bankAccount");
}

std::optional<Finding> checkIfsc(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const bool word = contextBefore(text, from, 24, {"ifsc"});
  if (!word) return std::nullopt;
  // A bank branch's code, not anyone's account.
  return make(from, to, "iban", 0.95, "pattern.ifsc");
}

std::optional<Finding> checkRoutingContext(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t s = to - 9;
  if (!v::abaRouting(text.substr(s, 9))) return std::nullopt;
  return make(s, to, "bankAccount", 0.95, "pattern.routingNumber");
}

std::optional<Finding> checkSwiftContext(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  std::size_t s = to;
  while (s > from && !std::isspace(static_cast<unsigned char>(text[s - 1])) && text[s - 1] != ':' &&
         text[s - 1] != '#')
    --s;
  if (s >= to) return std::nullopt;
  // A SWIFT/BIC names a bank, like an IFSC; a sort code stays with the account it goes with.
  return make(s, to, kind == Kind::swiftContext ? "iban" : "bankAccount", 0.93,
              kind == Kind::swiftContext ? "pattern.swift" : "pattern.sortCode");
}

std::optional<Finding> checkDateNumeric(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to) || versionContext(text, from)) return std::nullopt;
  int parts[3] = {0, 0, 0};
  int lens[3] = {0, 0, 0};
  char seps[2] = {0, 0};
  int k = 0;
  for (const char c : value) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      parts[k] = parts[k] * 10 + (c - '0');
      ++lens[k];
    } else {
      if (k >= 2) return std::nullopt;
      seps[k] = c;
      ++k;
    }
  }
  if (k != 2 || seps[0] != seps[1]) return std::nullopt;
  int year = 0, month = 0, day = 0;
  if (lens[0] == 4) {
    year = parts[0];
    month = parts[1];
    day = parts[2];
  } else {
    year = parts[2];
    // Day first (India, Europe) unless that cannot be a date and month first can (US).
    day = parts[0];
    month = parts[1];
    if (month > 12 && day <= 12) std::swap(day, month);
    if (seps[0] == '.' && lens[2] != 4) return std::nullopt;  // 1.2.34 is a version
    if (seps[0] == '-' && lens[2] != 4) return std::nullopt;
  }
  if (!v::calendarDate(year, month, day)) return std::nullopt;
  const bool birth = birthContext(text, from) || contextBefore(text, from, 40, {"age "});
  return make(from, to, birth ? "dateOfBirth" : "date", birth ? 0.95 : 0.9, "pattern.date");
}

std::optional<Finding> checkDateText(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const bool birth = birthContext(text, from);
  return make(from, to, birth ? "dateOfBirth" : "date", birth ? 0.95 : 0.9, "pattern.date");
}

std::optional<Finding> checkMoney(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (isAsciiAlnum(after(text, to)) && !std::isspace(static_cast<unsigned char>(value.back()))) {
    // "$5x" is not an amount; magnitude words were matched already.
    if (std::isdigit(static_cast<unsigned char>(value.back()))) return std::nullopt;
  }
  std::size_t e = to;
  while (e > from && (text[e - 1] == ' ' || text[e - 1] == ',' || text[e - 1] == '.')) --e;
  return make(from, e, "monetaryAmount", 0.9, "pattern.money");
}

std::optional<Finding> checkCaseNumber(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t e = trimTrailing(text, from, to);
  return make(from, e, "case", 0.92, "pattern.caseNumber");
}

std::optional<Finding> checkCuedId(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t s = to - 1;
  const std::size_t e = cuedValueEnd(text, s);
  if (e <= s) return std::nullopt;
  const std::string_view id = text.substr(s, e - s);
  std::size_t alnum = 0, digits = 0;
  for (const char c : id) {
    alnum += isAsciiAlnum(c) ? 1 : 0;
    digits += (c >= '0' && c <= '9') ? 1 : 0;
  }
  if (alnum < 6 || alnum > 24 || digits < 2 || yearLike(id)) return std::nullopt;
  const LowerWindow cue(text, s, s - from);
  const bool account = anyOf(cue.view().substr(0, 10), {"policy", "insurance", "member", "customer",
                                                        "consumer", "client", "uan"});
  return make(s, e, account ? "bankAccount" : "nationalId", 0.95, "pattern.cuedId");
}

std::optional<Finding> checkGstin(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (!v::gstin(value)) return std::nullopt;
  return make(from, to, "nationalId", 0.97, "pattern.gstin");
}

std::optional<Finding> checkEuVat(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  if (embedded(text, from, to) || !v::euVat(value)) return std::nullopt;
  return make(from, to, "nationalId", 0.95, "pattern.vat");
}

std::optional<Finding> checkPasswordCue(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t at = to - 1;
  const LowerWindow cue(text, at, at - from);
  const std::string_view c = cue.view();
  const bool separator =
      c.find_first_of(":=") != std::string_view::npos || anyOf(c, {" is", " was", " ist", " est"});
  const bool postal = anyOf(c, {"pin code", "pincode", "pin-code"});
  const bool pin = c.starts_with("pin") || c.starts_with("login");
  const auto [s, e] = cuedSecret(text, at);
  if (e <= s) return std::nullopt;
  const std::string_view secret = text.substr(s, e - s);
  const bool sixDigits =
      secret.size() == 6 && allDigits(secret) && secret[0] != '0' && secret[0] != '9';
  // In India a PIN is also the postcode ("PIN 560001"), unless a card or login is meant.
  if (postal ||
      (pin && sixDigits && !anyOf(c, {" is", " was"}) &&
       !contextBefore(text, from, 24, {"atm", "upi", "card", "debit", "secret", "login", "my "}))) {
    if (!sixDigits) return std::nullopt;
    return make(s, e, "streetAddress", 0.9, "pattern.postcode");
  }
  if (pin || c.starts_with("passcode")) {
    if (!allDigits(secret) || secret.size() < 4 || secret.size() > 8) {
      if (!separator || !looksLikeSecretValue(secret, true)) return std::nullopt;
    }
    return make(s, e, "password", 0.93, "pattern.password");
  }
  if (!separator || !looksLikeSecretValue(secret, true)) return std::nullopt;
  return make(s, e, "password", 0.93, "pattern.password");
}

std::optional<Finding> checkPhoneCue(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t s = to - 1;
  std::size_t e = s, end = s;
  int digits = 0;
  while (e < text.size()) {
    const char c = text[e];
    if (c >= '0' && c <= '9') {
      ++digits;
      end = e + 1;
    } else if (c == '+' && e == s) {
    } else if (c == '(' || c == ')' || c == '-' || c == '.' || c == '/') {
      if (e + 1 < text.size() && text[e + 1] == ' ' && c != ')') break;
    } else if (c == ' ' && e + 1 < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[e + 1])) || text[e + 1] == '(')) {
    } else {
      break;
    }
    ++e;
  }
  if (digits < 7 || digits > 15) return std::nullopt;
  if (end < text.size() && (isAsciiAlnum(text[end]) || text[end] == '_')) return std::nullopt;
  const std::string_view number = text.substr(s, end - s);
  if (dateShaped(number) || versionContext(text, s)) return std::nullopt;
  return make(s, end, "phone", 0.95, "pattern.phone");
}

std::optional<Finding> checkCaseCue(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t s = to - 1;
  const std::size_t e = caseValueEnd(text, s);
  if (e <= s) return std::nullopt;
  return make(s, e, "case", 0.92, "pattern.caseNumber");
}

std::optional<Finding> checkNationalIdCue(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  return cuedNationalId(text, from, to);
}

std::optional<Finding> checkIbanCue(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  // The value starts at its country code: the first capital after the cue word.
  std::size_t s = from + 4;
  while (s < to && !(text[s] >= 'A' && text[s] <= 'Z')) ++s;
  if (s >= to) return std::nullopt;
  if (v::iban(text.substr(s, to - s))) return make(s, to, "iban", 0.99, "pattern.iban");
  return make(s, to, "iban", 0.7, "pattern.ibanCue", true);
}

std::optional<Finding> checkApplicationNumbers(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  return std::nullopt;  // several findings: see applicationNumbers
}

std::optional<Finding> checkInternalHost(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const char b = before(text, from);
  const char a = after(text, to);
  if (b == '@' || b == '_' || b == '$' || a == '(' || a == '=' || a == '_' ||
      (a == '.' && to + 1 < text.size() && isAsciiAlnum(text[to + 1])))
    return std::nullopt;
  const std::size_t dot = value.find('.');
  const LowerWindow first(text, from + dot, dot);
  static constexpr std::string_view code[] = {"this",     "self",   "obj",      "config",
                                              "settings", "window", "document", "process",
                                              "module",   "app",    "env",      "ctx"};
  for (const auto w : code)
    if (first.view() == w) return std::nullopt;
  return make(from, to, "ipAddress", 0.9, "pattern.internalHost");
}

std::optional<Finding> checkStreet(const PatternHit& hit) {
  [[maybe_unused]] const auto& [text, kind, from, to, value, strict] = hit;
  const std::size_t e = trimTrailing(text, from, to);
  return make(from, e, "streetAddress", 0.9, "pattern.streetAddress");
}

// The check of each kind, in the order of the kinds in the pattern table.
std::optional<Finding> (*checkOf(Kind kind))(const PatternHit&) {
  switch (kind) {
    case Kind::pem:
      return checkPem;
    case Kind::providerKey:
    case Kind::providerToken:
      return checkProviderKey;
    case Kind::jwt:
      return checkJwt;
    case Kind::bearer:
      return checkBearer;
    case Kind::keyValueSecret:
    case Kind::passwordPhrase:
      return checkKeyValueSecret;
    case Kind::connectionUri:
      return checkConnectionUri;
    case Kind::connectionAdo:
      return checkConnectionAdo;
    case Kind::credentialUrl:
      return checkCredentialUrl;
    case Kind::email:
      return checkEmail;
    case Kind::url:
      return checkUrl;
    case Kind::ipv4:
      return checkIpv4;
    case Kind::ipv6:
      return checkIpv6;
    case Kind::phone:
      return checkPhone;
    case Kind::creditCard:
      return checkCreditCard;
    case Kind::iban:
      return checkIban;
    case Kind::ssn:
      return checkSsn;
    case Kind::aadhaar:
      return checkAadhaar;
    case Kind::pan:
      return checkPan;
    case Kind::dni:
      return checkDni;
    case Kind::fiscalCode:
      return checkFiscalCode;
    case Kind::nir:
      return checkNir;
    case Kind::elevenDigits:
      return checkElevenDigits;
    case Kind::nineDigits:
      return checkNineDigits;
    case Kind::bankContext:
      return checkBankContext;
    case Kind::bankContextAfter:
      return checkBankContextAfter;
    case Kind::ifsc:
      return checkIfsc;
    case Kind::routingContext:
      return checkRoutingContext;
    case Kind::swiftContext:
    case Kind::sortCodeContext:
      return checkSwiftContext;
    case Kind::dateNumeric:
      return checkDateNumeric;
    case Kind::dateText:
      return checkDateText;
    case Kind::money:
      return checkMoney;
    case Kind::caseNumber:
      return checkCaseNumber;
    case Kind::cuedId:
      return checkCuedId;
    case Kind::gstin:
      return checkGstin;
    case Kind::euVat:
      return checkEuVat;
    case Kind::passwordCue:
      return checkPasswordCue;
    case Kind::phoneCue:
      return checkPhoneCue;
    case Kind::caseCue:
      return checkCaseCue;
    case Kind::nationalIdCue:
      return checkNationalIdCue;
    case Kind::ibanCue:
      return checkIbanCue;
    case Kind::applicationNumbers:
      return checkApplicationNumbers;
    case Kind::internalHost:
      return checkInternalHost;
    case Kind::street:
      return checkStreet;
  }
  return nullptr;
}

std::optional<Finding> checkHit(std::string_view text, Kind kind, std::size_t from, std::size_t to,
                                Mode mode) {
  const auto check = checkOf(kind);
  if (check == nullptr) return std::nullopt;
  return check(PatternHit{text, kind, from, to, text.substr(from, to - from),
                          mode == Mode::highSecurity || mode == Mode::enterprise});
}

// Whether a kind runs at all in a mode. Dates and amounts are everyday facts a question needs;
// only the strict modes hide them all (a date of birth is always hidden).
bool kindRuns(Kind kind, Mode mode) {
  const bool strict = mode == Mode::highSecurity || mode == Mode::enterprise;
  if (kind == Kind::money) return strict;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Backends.

std::atomic<PatternBackend> gBackend{
#ifdef TESSALINE_HAVE_HYPERSCAN
    PatternBackend::hyperscan
#else
    PatternBackend::re2
#endif
};

// Each pattern's RE2, compiled when it is first needed: with Hyperscan, patterns whose starts it
// tracks never need one, and the others only once a text has a value of theirs.
class Re2Set {
 public:
  const RE2& at(unsigned id) {
    std::call_once(compiled_[id], [&] {
      const Pattern& p = kPatterns[id];
      RE2::Options o;
      o.set_longest_match(true);
      o.set_case_sensitive(!p.caseless);
      o.set_log_errors(false);
      o.set_max_mem(64 << 20);
      o.set_encoding(RE2::Options::EncodingLatin1);
      auto re = std::make_unique<RE2>(p.regex, o);
      if (!re->ok()) throw std::runtime_error("pattern: " + re->error());
      res_[id] = std::move(re);
    });
    return *res_[id];
  }

 private:
  std::once_flag compiled_[kPatternCount];
  std::unique_ptr<RE2> res_[kPatternCount];
};

Re2Set& re2Set() {
  static Re2Set set;
  return set;
}

// Every value of pattern `id` from `pos` on: leftmost-longest matches, one after another.
template <typename Start, typename Visit>
void eachRe2Match(std::string_view text, unsigned id, Start&& searchFrom, Visit&& visit) {
  const RE2& re = re2Set().at(id);
  const re2::StringPiece whole(text.data(), text.size());
  std::size_t pos = 0;
  re2::StringPiece m;
  while (pos <= text.size()) {
    const std::optional<std::size_t> from = searchFrom(pos);
    if (!from || !re.Match(whole, *from, text.size(), RE2::UNANCHORED, &m, 1)) return;
    const std::size_t start = static_cast<std::size_t>(m.data() - text.data());
    const std::size_t end = start + m.size();
    visit(start, end);
    pos = end > start ? end : start + 1;
  }
}

void runRe2(std::string_view text, std::vector<Hit>& hits) {
  for (unsigned i = 0; i < kPatternCount; ++i)
    eachRe2Match(
        text, i, [](std::size_t pos) { return std::optional<std::size_t>(pos); },
        [&](std::size_t from, std::size_t to) {
          hits.push_back(Hit{i, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)});
        });
}

#ifdef TESSALINE_HAVE_HYPERSCAN
}  // namespace
extern const std::uint64_t kHsDatabaseWords[];
extern const std::size_t kHsDatabaseSize;
namespace {

// The database compiled at build time (hs_dbgen); compiled here only if that copy does not load,
// for example after a Hyperscan upgrade.
struct HsDatabase {
  hs_database_t* db = nullptr;
  HsDatabase() {
    if (hs_deserialize_database(reinterpret_cast<const char*>(kHsDatabaseWords), kHsDatabaseSize,
                                &db) == HS_SUCCESS)
      return;
    db = compileHsDatabase();
  }
  ~HsDatabase() { hs_free_database(db); }
};

const HsDatabase& hsDatabase() {
  static const HsDatabase db;
  return db;
}

struct HsScratch {
  hs_scratch_t* scratch = nullptr;
  ~HsScratch() {
    if (scratch) hs_free_scratch(scratch);
  }
};

// Where a value of a pattern without start tracking ends.
struct End {
  std::uint32_t id;
  std::uint32_t to;
};

void runHyperscan(std::string_view text, std::vector<Hit>& hits, std::vector<End>& ends) {
  const HsDatabase& db = hsDatabase();
  thread_local HsScratch scratch;
  // Allocated once per thread: hs_alloc_scratch costs far more than a scan of a short text.
  if (scratch.scratch == nullptr && hs_alloc_scratch(db.db, &scratch.scratch) != HS_SUCCESS)
    throw std::bad_alloc();
  // Hyperscan takes an unsigned int length: scan in windows that overlap by enough to finish
  // any value that straddles a border.
  constexpr std::size_t window = std::size_t{1} << 30;
  constexpr std::size_t overlap = 1 << 16;
  std::size_t base = 0;
  while (true) {
    const std::size_t len = std::min(window, text.size() - base);
    struct Ctx {
      std::vector<Hit>* hits;
      std::vector<End>* ends;
      std::size_t base;
    } ctx{&hits, &ends, base};
    auto onMatch = [](unsigned id, unsigned long long from, unsigned long long to, unsigned,
                      void* c) -> int {
      auto* ctxp = static_cast<Ctx*>(c);
      if (kPatterns[id].reach == 0)
        ctxp->hits->push_back(Hit{id, static_cast<std::uint32_t>(ctxp->base + from),
                                  static_cast<std::uint32_t>(ctxp->base + to)});
      else
        ctxp->ends->push_back(End{id, static_cast<std::uint32_t>(ctxp->base + to)});
      return 0;
    };
    hs_scan(db.db, text.data() + base, static_cast<unsigned>(len), 0, scratch.scratch, onMatch,
            &ctx);
    if (base + len >= text.size()) break;
    base += len - overlap;
  }
}

// Where a value of the shape `back` that reaches `end` can start, at `from` at the earliest:
// the shape read backwards from `end`. Each step takes every byte the shape allows there (RE2's
// white space is space, tab, CR, LF and FF); taking more only starts the search earlier.
std::size_t shapeStart(std::string_view text, Back back, std::size_t end, std::size_t from) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  std::size_t r = end;
  if (back == Back::run) {
    const auto inRun = [&](char c) {
      return !space(c) && c != '"' && c != '\'' && c != '<' && c != '>';
    };
    while (r > from && inRun(text[r - 1])) --r;
    return r;
  }
  while (r > from && (text[r - 1] == '=' || text[r - 1] == ':' || text[r - 1] == '>')) --r;
  while (r > from && space(text[r - 1])) --r;
  if (r > from && (text[r - 1] == '"' || text[r - 1] == '\'')) --r;
  const auto inKey = [](char c) { return isAsciiAlnum(c) || c == '_' || c == '.' || c == '-'; };
  while (r > from && inKey(text[r - 1])) --r;
  return r;
}

// Turns the ends Hyperscan reported into values: for each pattern, RE2 looks for the next value
// from no further back than the pattern's reach before the next reported end. Every value
// contains a match ending within its reach from its start, so none starts before that point:
// the values found are exactly those of a search of the whole text. A value of a known shape
// that starts before that end has that shape up to it (the end is within the value's own hint),
// so it starts no further back than where the shape begins; one starting after the end is found
// from there all the same.
void locateStarts(std::string_view text, Mode mode, std::vector<End>& ends,
                  std::vector<Hit>& hits) {
  sortByPattern(ends, [](const End& e) { return e.to; });
  std::size_t a = 0;
  while (a < ends.size()) {
    const unsigned id = ends[a].id;
    std::size_t b = a;
    while (b < ends.size() && ends[b].id == id) ++b;
    if (!kindRuns(kPatterns[id].kind, mode)) {
      a = b;
      continue;
    }
    const std::size_t reach = kPatterns[id].reach;
    const Back back = kPatterns[id].back;
    std::size_t k = a;
    const auto searchFrom = [&](std::size_t pos) -> std::optional<std::size_t> {
      while (k < b && ends[k].to <= pos) ++k;
      if (k == b) return std::nullopt;
      const std::size_t from = ends[k].to > pos + reach ? ends[k].to - reach : pos;
      return back == Back::reach ? from : shapeStart(text, back, ends[k].to, from);
    };
    eachRe2Match(text, id, searchFrom, [&](std::size_t from, std::size_t to) {
      hits.push_back(Hit{id, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)});
    });
    a = b;
  }
}
#endif

// Whether a character belongs to the value of a pattern with a terminated tail.
bool inTail(Tail tail, char c) {
  const bool alnum = isAsciiAlnum(c);
  switch (tail) {
    case Tail::none:
      return true;
    case Tail::token:
      return alnum || c == '_' || c == '-';
    case Tail::bearer:
      return alnum || std::strchr("._~+/=-", c) != nullptr;
    case Tail::secret:
      return !std::isspace(static_cast<unsigned char>(c)) && std::strchr("\"',;<>", c) == nullptr;
    case Tail::link:
      return !std::isspace(static_cast<unsigned char>(c)) && std::strchr("\"'<>`", c) == nullptr;
    case Tail::caseNumber:
      return alnum || c == '/' || c == ':' || c == '-';
  }
  return true;
}

// Each application number in "application (no. 36110/97)" or "Application nos. 43185/98 and
// 43186/98": number/two-digit year, the words around them left in clear. Returns the end of the
// last one.
std::size_t applicationNumbers(std::string_view text, std::size_t from, std::size_t to,
                               std::vector<Finding>& out) {
  std::size_t i = from;
  std::size_t last = from;
  while (i < to) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
        (i > from && std::isdigit(static_cast<unsigned char>(text[i - 1])))) {
      ++i;
      continue;
    }
    std::size_t k = i;
    while (k < to && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
    if (k + 2 < to + 1 && k < to && text[k] == '/') {
      std::size_t y = k + 1;
      while (y < to && std::isdigit(static_cast<unsigned char>(text[y]))) ++y;
      if (y - k - 1 == 2) {
        out.push_back(make(i, y, "case", 0.92, "pattern.caseNumber"));
        last = y;
      }
      i = y;
      continue;
    }
    i = k;
  }
  return last;
}

}  // namespace

bool contextBefore(std::string_view text, std::size_t pos, std::size_t window,
                   std::initializer_list<std::string_view> words) {
  return anyOf(LowerWindow(text, pos, window).view(), words);
}

bool hyperscanAvailable() {
#ifdef TESSALINE_HAVE_HYPERSCAN
  return true;
#else
  return false;
#endif
}

void setPatternBackend(PatternBackend backend) {
  if (backend == PatternBackend::hyperscan && !hyperscanAvailable()) return;
  gBackend = backend;
}

PatternBackend patternBackend() {
  return gBackend;
}

void findPatterns(std::string_view text, Mode mode, std::vector<Finding>& out) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("text too long to scan");
  std::vector<Hit> hits;
  hits.reserve(text.size() / 64 + 16);
#ifdef TESSALINE_HAVE_HYPERSCAN
  if (gBackend == PatternBackend::hyperscan) {
    std::vector<End> ends;
    ends.reserve(text.size() / 64 + 16);
    runHyperscan(text, hits, ends);
    locateStarts(text, mode, ends, hits);
  } else {
    runRe2(text, hits);
  }
#else
  runRe2(text, hits);
#endif
  // Longest first for each pattern and start; hits of one pattern inside an accepted one of the
  // same pattern are the same value seen again.
  sortByPattern(hits, [](const Hit& h) {
    return std::uint64_t{h.from} << 32 | (std::numeric_limits<std::uint32_t>::max() - h.to);
  });
  // At most one finding per hit; room the findings do not need is never touched, and growing
  // would hold the old and the new copy of millions of findings at once.
  out.reserve(out.size() + hits.size());
  std::size_t i = 0;
  unsigned lastId = ~0u;
  std::size_t coveredTo = 0;
  while (i < hits.size()) {
    const Hit& h = hits[i];
    std::size_t j = i;
    while (j < hits.size() && hits[j].id == h.id && hits[j].from == h.from) ++j;
    if (h.id != lastId) {
      lastId = h.id;
      coveredTo = 0;
    }
    const Pattern& p = kPatterns[h.id];
    if (h.from >= coveredTo && p.kind == Kind::applicationNumbers) {
      coveredTo = applicationNumbers(text, h.from, hits[i].to, out);
    } else if (h.from >= coveredTo && kindRuns(p.kind, mode)) {
      const std::size_t tries = p.allEnds ? j - i : 1;
      for (std::size_t k = 0; k < tries; ++k) {
        std::size_t to = hits[i + k].to;
        if (p.tail != Tail::none && to > h.from && !inTail(p.tail, text[to - 1])) --to;
        if (auto f = checkHit(text, p.kind, h.from, to, mode)) {
          coveredTo = f->end;
          out.push_back(std::move(*f));
          break;
        }
      }
    }
    i = j;
  }
}

}  // namespace engine::privacy::detail
