// People, organisations and places without a model: capitalised runs of words judged by the
// gazetteers and by the words around them (forms of address, legal suffixes, cue words).
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "privacy/detectors.hpp"
#include "privacy/gazetteer.hpp"

namespace engine::privacy::detail {
namespace {

// Compact: a long text has a token every few bytes, all held at once.
struct Token {
  std::uint32_t start;
  std::uint32_t end;
  bool capital;   // starts with a capital letter
  bool allCaps;   // two or more letters, all capitals
  bool codeLike;  // inside an identifier, a call, a path or a key=value pair

  std::string_view in(std::string_view text) const { return text.substr(start, end - start); }
};

bool isUpperStart(std::string_view w) {
  const unsigned char c = static_cast<unsigned char>(w[0]);
  if (c >= 'A' && c <= 'Z') return true;
  // Latin-1 supplement capitals (À-Þ except ×) in UTF-8.
  if (c == 0xC3 && w.size() > 1) {
    const unsigned char d = static_cast<unsigned char>(w[1]);
    return d >= 0x80 && d <= 0x9E && d != 0x97;
  }
  // Latin Extended-A (Central and Northern Europe): Ā to Ķ take the even code points, Ĺ to Ŀ
  // the odd ones; Ł, Ś, Ž and neighbours are close enough for names.
  if (c == 0xC4 && w.size() > 1) {
    const unsigned cp = 0x100 + (static_cast<unsigned char>(w[1]) & 0x3F);
    return cp <= 0x137 ? cp % 2 == 0 : cp % 2 == 1;
  }
  // Latin Extended-B from Ș (Romanian, Croatian): capitals take the even code points.
  if (c == 0xC8 && w.size() > 1) return static_cast<unsigned char>(w[1]) % 2 == 0;
  return c == 0xC5 && w.size() > 1;
}

constexpr bool isLetterByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// The tokenizer's byte classes, one look-up per byte in its inner loop: a letter byte as
// isLetterByte says, ASCII lower and upper case, and the neighbours that mark a word as code.
enum : std::uint8_t {
  kLetterByte = 1,
  kLowerAscii = 2,
  kUpperAscii = 4,
  kCodeBefore = 8,  // a byte before a word that marks it as code ("_x", ".x", "$x", "3x")
  kCodeAfter = 16,  // a byte after it that does ("x(", "x=", "x[", "x3")
};
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    t[b] = static_cast<std::uint8_t>((isLetterByte(c) ? kLetterByte : 0) |
                                     (c >= 'a' && c <= 'z' ? kLowerAscii : 0) |
                                     (c >= 'A' && c <= 'Z' ? kUpperAscii : 0));
    const bool digit = c >= '0' && c <= '9';
    if (digit || c == '_' || c == '.' || c == '/' || c == '\\' || c == '$' || c == '@' ||
        c == '#' || c == '<')
      t[b] |= kCodeBefore;
    if (digit || c == '_' || c == '(' || c == '/' || c == '\\' || c == '=' || c == '@' ||
        c == '[' || c == '<')
      t[b] |= kCodeAfter;
  }
  return t;
}();

std::uint8_t byteClass(char c) {
  return kByteClass[static_cast<unsigned char>(c)];
}

// Sentence start: only spaces back to a full stop, line start or the beginning. Asked of few
// words, so worked out when asked rather than for every word.
bool startsSentence(std::string_view text, std::size_t start) {
  std::size_t k = start;
  while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t' || text[k - 1] == '"' ||
                   text[k - 1] == '(' || text[k - 1] == '*' || text[k - 1] == '-'))
    --k;
  return k == 0 || text[k - 1] == '.' || text[k - 1] == '!' || text[k - 1] == '?' ||
         text[k - 1] == '\n' || text[k - 1] == ':' || text[k - 1] == '>';
}

void tokenize(std::string_view text, std::vector<Token>& tokens) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("text too long to look for names in");
  tokens.clear();
  // Words are separated, so there are at most half as many as bytes. Reserved, not written: the
  // pages of the reservation a text does not need are never touched, and the vector never moves
  // (moving it held the old and the new copy at once).
  tokens.reserve(text.size() / 2 + 1);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    if ((byteClass(text[i]) & kLetterByte) == 0) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    // The word's letters are classed as they are read: whether it has a lower-case letter, and
    // mixed case inside it (camelCase, HashMap), which marks code except in Mc/Mac/O'/De names.
    bool lower = false;
    bool prevLower = false;
    bool mixed = false;
    while (i < n) {
      const char c = text[i];
      const std::uint8_t cls = byteClass(c);
      if ((cls & kLowerAscii) != 0) {
        // A run of ASCII lower case (most of a word's bytes) changes nothing but these two.
        lower = prevLower = true;
        ++i;
        while (i < n && (byteClass(text[i]) & kLowerAscii) != 0) ++i;
      } else if ((cls & kLetterByte) != 0) {
        // Any other letter byte (upper case, or outside ASCII) is not lower case.
        if (prevLower && (cls & kUpperAscii) != 0 && !mixed) {
          const std::string_view head = text.substr(start, i - start);
          mixed = head != "Mc" && head != "Mac" && head != "De" && head != "Di" && head != "La" &&
                  head != "Le" && head != "Van";
        }
        prevLower = false;
        ++i;
      } else if ((c == '\'' || c == '-') && i + 1 < n && isLetterByte(text[i + 1]) &&
                 !(c == '\'' && i + 2 <= n && (text[i + 1] == 's') &&
                   (i + 2 == n || !isLetterByte(text[i + 2])))) {
        prevLower = false;
        ++i;
      } else {
        break;
      }
    }
    // Stray multi-byte punctuation (quotes, dashes) is not a word.
    std::size_t end = i;
    while (end > start && static_cast<unsigned char>(text[end - 1]) >= 0x80 &&
           static_cast<unsigned char>(text[end - 1]) < 0xC0 && end - start <= 3 &&
           static_cast<unsigned char>(text[start]) >= 0xE2)
      --end;
    if (end <= start) continue;
    Token t{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), false, false,
            mixed};
    t.capital = isUpperStart(t.in(text));
    // A word with no lower-case letter (the bytes trimmed above are not letters of either case).
    t.allCaps = t.capital && t.in(text).size() >= 2 && !lower;
    const char b = start > 0 ? text[start - 1] : ' ';
    const char a = end < n ? text[end] : ' ';
    const char a2 = end + 1 < n ? text[end + 1] : ' ';
    if ((byteClass(b) & kCodeBefore) != 0) t.codeLike = true;
    if ((byteClass(a) & kCodeAfter) != 0 || (a == '.' && isLetterByte(a2)) ||
        (a == ':' && a2 == ':'))
      t.codeLike = true;
    tokens.push_back(t);
  }
}

// A vector kept from one call to the next on a thread, unless it grew past kKeepBytes.
template <typename T>
struct Reused {
  static constexpr std::size_t kKeepBytes = std::size_t{4} << 20;
  std::vector<T> kept;
  struct Lease {
    explicit Lease(Reused& r) : owner(r), items(std::move(r.kept)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (items.capacity() * sizeof(T) <= kKeepBytes) owner.kept = std::move(items);
    }
    Reused& owner;
    mutable std::vector<T> items;
  };
};

// A word in lower case, on the stack for words of ordinary length.
class Lower {
 public:
  explicit Lower(std::string_view w) {
    char* out = buffer_;
    if (w.size() > sizeof buffer_) {
      long_.resize(w.size());
      out = long_.data();
    }
    for (std::size_t i = 0; i < w.size(); ++i) out[i] = lowerAscii(w[i]);
    view_ = std::string_view(out, w.size());
  }
  Lower(const Lower&) = delete;
  Lower& operator=(const Lower&) = delete;
  operator std::string_view() const { return view_; }
  bool operator==(std::string_view other) const { return view_ == other; }

 private:
  char buffer_[48];
  std::string long_;
  std::string_view view_;
};

// The gap between two tokens allows them in one name: a single space, or an initial's full stop.
bool joinable(std::string_view text, const Token& a, const Token& b) {
  const std::string_view gap = text.substr(a.end, b.start - a.end);
  if (gap == " ") return true;
  if (gap == ". " && a.in(text).size() == 1) return true;  // "John A. Smith"
  return false;
}

bool isParticle(std::string_view w) {
  return w == "van" || w == "von" || w == "de" || w == "da" || w == "di" || w == "del" ||
         w == "der" || w == "den" || w == "bin" || w == "al" || w == "la" || w == "le" ||
         w == "du" || w == "dos" || w == "das" || w == "ter";
}

bool isDevanagari(std::string_view w) {
  return w.size() >= 3 && static_cast<unsigned char>(w[0]) == 0xE0 &&
         (static_cast<unsigned char>(w[1]) == 0xA4 || static_cast<unsigned char>(w[1]) == 0xA5);
}

// English words before an uncapitalised name, and for each length the first letters they
// start with ("is" for "my name is").
constexpr std::string_view kEnglishCues[] = {
    "client",   "patient",  "name",      "dear",       "mr",          "mrs",      "ms",
    "dr",       "shri",     "smt",       "petitioner", "respondent",  "accused",  "applicant",
    "employee", "tenant",   "witness",   "claimant",   "complainant", "deceased", "insured",
    "nominee",  "customer", "plaintiff", "defendant",  "appellant",   "hi",       "hello"};
constexpr std::size_t kLongestCue = 11;
struct CueInitials {
  std::uint32_t bits[kLongestCue + 1] = {};
  constexpr CueInitials() {
    for (const auto c : kEnglishCues) bits[c.size()] |= 1u << (c[0] - 'a');
    bits[2] |= 1u << ('i' - 'a');
  }
  constexpr std::uint32_t operator[](std::size_t size) const { return bits[size]; }
};
constexpr CueInitials kCueInitials;
static_assert([] {
  for (const auto c : kEnglishCues)
    if (c.size() > kLongestCue) return false;
  return true;
}());

// Words that announce a person strongly enough that the name after them counts even without a
// capital letter ("my client rajesh sharma") or in another script ("श्री राजेश शर्मा").
bool strongCue(std::string_view text, const std::vector<Token>& tokens, std::size_t i) {
  const Token& p = tokens[i - 1];
  const std::string_view word = p.in(text);
  // Asked for nearly every word: most are turned away by their length and first letter alone,
  // before anything else is looked at. Cues outside ASCII are Devanagari.
  const bool ascii = !word.empty() && static_cast<unsigned char>(word[0]) < 0x80;
  if (ascii) {
    if (word.size() < 2 || word.size() > kLongestCue) return false;
    const unsigned first = static_cast<unsigned char>(lowerAscii(word[0])) - 'a';
    if (first >= 26 || (kCueInitials[word.size()] & (1u << first)) == 0) return false;
  }
  const std::string_view gap = text.substr(p.end, tokens[i].start - p.end);
  // A cell border is no gap between a cue and its name ("नाम | खाता" is a table's heading).
  if (gap.empty() || gap.size() > 3 || gap.find_first_of("\n|\t") != std::string_view::npos)
    return false;
  if (!ascii) {
    static constexpr std::string_view cues[] = {
        "श्री",      "श्रीमती", "सुश्री", "कुमारी", "डॉ",   "श्रीमान",  "मुवक्किल",
        "मरीज",     "मरीज़",   "नाम",  "ग्राहक", "रोगी", "अधिवक्ता", "याचिकाकर्ता",
        "प्रतिवादी", "आरोपी",  "गवाह", "वादी",  "पति",  "पत्नी",    "पुत्र"};
    if (!isDevanagari(word)) return false;
    for (const auto c : cues)
      if (word == c) return true;
    return false;
  }
  const Lower w(word);
  for (const auto c : kEnglishCues)
    if (w == c) return true;
  return w == "is" && i >= 2 && Lower(tokens[i - 2].in(text)) == "name";
}

// Words that open a question or a request, in the product's languages: at the start of a
// sentence they are not the first word of a name ("Can Rajesh Kumar Sharma send ...", even
// though "Can" is also a first name).
bool questionWord(std::string_view w) {
  static constexpr std::string_view words[] = {
      "Can",
      "Could",
      "Would",
      "Should",
      "Shall",
      "Must",
      "Might",
      "Did",
      "Does",
      "Do",
      "Is",
      "Are",
      "Was",
      "Were",
      "Has",
      "Have",
      "Had",
      "Kindly",
      "Why",
      "When",
      "Where",
      "How",
      "What",
      "Who",
      "Whom",
      "Whose",
      "Which",
      "Tell",
      "Ask",
      "Send",
      "Draft",
      "Write",
      "Explain",
      "Summarise",
      "Summarize",
      "Check",
      "Help",
      "Let",
      "Give",
      "Find",
      "Show",
      "Review",
      "Prepare",
      "Kann",
      "Darf",
      "Soll",
      "Sollte",
      "Muss",
      "Wie",
      "Was",
      "Wann",
      "Warum",
      "Wer",
      "Wo",
      "Bitte",
      "Ist",
      "Sind",
      "Hat",
      "K\xC3\xB6nnen",
      "K\xC3\xB6nnte",
      "Peut",
      "Peut-on",
      "Pouvez",
      "Puis-je",
      "Comment",
      "Quand",
      "Pourquoi",
      "Qui",
      "Est-ce",
      "Faut-il",
      "Doit",
      "Veuillez",
      "Puede",
      "Pueden",
      "C\xC3\xB3mo",
      "Cu\xC3\xA1ndo",
      "Qu\xC3\xA9",
      "Qui\xC3\xA9n",
      "Debe",
      "Tiene",
      "Czy",
      "Jak",
      "Kiedy",
      "Dlaczego",
      "Kto",
      "Prosz\xC4\x99",
      "Mo\xC5\xBC"
      "e",
      "Mo\xC5\xBCna",
      "L\xC3\xBCtfen",
      "Nas\xC4\xB1l",
      "Neden",
  };
  for (const auto q : words)
    if (q == w) return true;
  return false;
}

// Hindi words that end a name after a cue: postpositions, verbs, pronouns, honorifics.
bool isHindiStop(std::string_view w) {
  static constexpr std::string_view stops[] = {
      "है",    "हैं",     "ने",    "को",     "का",    "की",  "के",    "से",     "में",    "और",
      "जी",   "था",    "थी",   "थे",      "एक",    "यह",  "वह",   "पर",    "तक",   "भी",
      "नहीं",  "हम",    "मैं",    "आप",     "द्वारा", "लिए", "साथ",  "बताया", "कहा",  "गया",
      "गई",   "कर",    "किया", "हुआ",     "हुई",    "अपने", "अपनी", "उनके",   "उनकी", "उनका",
      "इस",   "उस",    "जो",   "तो",     "ये",     "या",  "तथा",  "एवं",    "श्री",  "श्रीमती",
      "सुश्री", "कुमारी", "डॉ",   "श्रीमान", "नाम",   "मेरा", "मेरे",   "मेरी",   "हमारे", "हमारी"};
  for (const auto s : stops)
    if (w == s) return true;
  return false;
}

// The end of a name of up to three uncapitalised words starting at token i after a strong cue:
// known first or last names in lower case, or Devanagari words up to a postposition, verb or
// danda. Returns 0 when there is none; `taken` is the number of words.
std::size_t uncapitalisedName(std::string_view text, const std::vector<Token>& tokens,
                              std::size_t i, const Gazetteer& g, std::size_t& taken) {
  std::size_t end = 0;
  taken = 0;
  // Lower-case words are collected while each is a known name or no English word; the run is a
  // name when one of them is a known name and one is no English word ("sue morris", "nick
  // szulczyk", not "will" alone).
  bool known = false, uncommon = false;
  for (std::size_t k = i; k < tokens.size() && k - i < 3; ++k) {
    const Token& q = tokens[k];
    if (q.capital || q.codeLike || (k > i && !joinable(text, tokens[k - 1], q))) break;
    if (isDevanagari(q.in(text))) {
      std::string_view w = q.in(text);
      const bool danda = w.ends_with("।");
      if (danda) w.remove_suffix(3);
      if (!isDevanagari(w) || isHindiStop(w)) break;
      end = q.start + w.size();
      ++taken;
      if (danda) break;
      continue;
    }
    if (q.in(text).size() < 3 || q.in(text).size() > 20 || q.in(text)[0] < 'a' ||
        q.in(text)[0] > 'z')
      break;
    char capital[24];
    for (std::size_t c = 0; c < q.in(text).size(); ++c) capital[c] = q.in(text)[c];
    capital[0] = static_cast<char>(capital[0] - 32);
    const bool name = (g.flags(std::string_view(capital, q.in(text).size())) &
                       (Gazetteer::kFirstName | Gazetteer::kLastName)) != 0;
    const bool common = g.isCommonWord(q.in(text));
    if (!name && common) break;
    known |= name;
    uncommon |= !common;
    end = q.end;
    ++taken;
  }
  if (end > 0 && !isDevanagari(tokens[i].in(text)) && !(known && uncommon)) return 0;
  return end;
}

// Whether the text is a chat transcript: a line starts with a role's label ("Agent:").
bool isTranscript(std::string_view text) {
  static constexpr std::string_view roles[] = {
      "Agent:",     "Customer:", "User:",   "Assistant:", "Bot:",    "Support:",
      "Operator:",  "Caller:",   "Client:", "Patient:",   "Doctor:", "Interviewer:",
      "Moderator:", "Host:",     "Rep:",    "Me:"};
  for (const auto r : roles) {
    for (std::size_t at = text.find(r); at != std::string_view::npos; at = text.find(r, at + 1))
      if (at == 0 || text[at - 1] == '\n') return true;
  }
  return false;
}

// A chat transcript's speaker label: the name starts its line (after an optional "[10:32]") and
// a colon follows it.
bool speakerLabel(std::string_view text, std::size_t start, std::size_t end) {
  if (end + 1 >= text.size() || text[end] != ':' || (text[end + 1] != ' ' && text[end + 1] != '\t'))
    return false;
  std::size_t k = start;
  while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t')) --k;
  if (k > 0 && text[k - 1] == ']') {
    const std::size_t open = text.rfind('[', k - 1);
    if (open == std::string_view::npos || k - open > 24) return false;
    k = open;
    while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t')) --k;
  }
  return k == 0 || text[k - 1] == '\n';
}
}  // namespace

void findNames(std::string_view text, Mode mode, std::vector<Finding>& out) {
  const Gazetteer& g = Gazetteer::shared();
  const bool strict = mode == Mode::highSecurity || mode == Mode::enterprise;
  // The words and their flags go in this thread's buffers from the last text: writing into
  // memory already in the cache, with no large allocation per text. A very large text's
  // buffers are not kept.
  thread_local Reused<Token> tokenBuffer;
  thread_local Reused<std::uint16_t> flagBuffer;
  const Reused<Token>::Lease tokenLease(tokenBuffer);
  const Reused<std::uint16_t>::Lease flagLease(flagBuffer);
  std::vector<Token>& tokens = tokenLease.items;
  tokenize(text, tokens);
  const std::size_t n = tokens.size();
  // Each word is looked up once, when first asked about.
  constexpr std::uint16_t kKnown = 0x100;
  std::vector<std::uint16_t>& wordFlags = flagLease.items;
  wordFlags.assign(n, 0);
  const auto is = [&](std::size_t k, Gazetteer::WordFlag flag) {
    if ((wordFlags[k] & kKnown) == 0) wordFlags[k] = g.flags(tokens[k].in(text)) | kKnown;
    return (wordFlags[k] & flag) != 0;
  };
  using G = Gazetteer;
  std::vector<std::string_view> words;
  int transcriptAnswer = -1;
  const auto transcript = [&] {
    if (transcriptAnswer < 0) transcriptAnswer = isTranscript(text) ? 1 : 0;
    return transcriptAnswer == 1;
  };
  std::size_t i = 0;
  while (i < n) {
    const Token& t = tokens[i];
    if (!t.capital && i > 0 && !t.codeLike && t.in(text).size() >= 3 &&
        strongCue(text, tokens, i)) {
      std::size_t taken = 0;
      const std::size_t end = uncapitalisedName(text, tokens, i, g, taken);
      if (end > t.start) {
        out.push_back(Finding{t.start, end, "person", 0.85, "gazetteer.person", false});
        i += taken;
        continue;
      }
    }
    if (!t.capital || t.allCaps || t.codeLike || is(i, G::kHonorific) ||
        (is(i, G::kStopWord) && !is(i, G::kFirstName)) ||
        (t.in(text).size() <= 9 && startsSentence(text, t.start) && questionWord(t.in(text)))) {
      ++i;
      continue;
    }
    // Gather a run of capitalised words (with name particles inside) and legal suffixes.
    std::size_t j = i + 1;
    while (j < n && j - i < 8) {
      const Token& p = tokens[j - 1];
      const Token& q = tokens[j];
      if (!joinable(text, p, q) || (q.codeLike && !is(j, G::kOrgSuffix))) break;
      if (q.capital && !q.allCaps && !is(j, G::kStopWord)) {
        ++j;
      } else if (is(j, G::kOrgSuffix)) {
        ++j;
      } else if (isParticle(q.in(text)) && j + 1 < n && tokens[j + 1].capital &&
                 joinable(text, q, tokens[j + 1]) &&
                 // "der" and "den" are German articles ("den Vertrag") except after van or von.
                 ((q.in(text) != "der" && q.in(text) != "den") || p.in(text) == "van" ||
                  p.in(text) == "von")) {
        ++j;
      } else {
        break;
      }
    }
    // Organisation with a dotted legal suffix after the run ("S.A.", "B.V.", "S.p.A.").
    {
      static constexpr std::string_view dotted[] = {" S.A.R.L.", " S.p.A.", " S.r.l.", " S.A.",
                                                    " B.V.",     " N.V.",   " L.L.C.", " L.L.P.",
                                                    " L.P.",     " P.C.",   " S.L.",   " A.G."};
      const std::size_t runEnd = tokens[j - 1].end;
      bool found = false;
      // Every dotted suffix starts " X.": most runs are ruled out by two bytes.
      const bool maybeDotted =
          runEnd + 2 < text.size() && text[runEnd] == ' ' && text[runEnd + 2] == '.';
      for (const auto suffix : dotted) {
        if (!maybeDotted) break;
        if (text.substr(runEnd, suffix.size()) == suffix) {
          out.push_back(Finding{tokens[i].start, runEnd + suffix.size(), "organization", 0.9,
                                "rules.organization", false});
          found = true;
          break;
        }
      }
      if (found) {
        i = j;
        while (i < n && tokens[i].start < runEnd + 10 && tokens[i].in(text).size() <= 3) ++i;
        continue;
      }
    }
    // Organisation: the run ends in a legal suffix ("Ltd", "GmbH"), possibly several ("Pvt Ltd").
    {
      std::size_t k = j;
      while (k > i + 1 && is(k - 1, G::kOrgSuffix)) --k;
      // Names joined by "&" or "and" before the suffix: "Mehta & Sons", "Smith and Jones LLP".
      if (k < j) {
        std::size_t end = tokens[j - 1].end;
        // An abbreviated suffix's full stop ("Ltd.", "Inc."); after a word ("Textiles.") it
        // ends the sentence.
        if (end < text.size() && text[end] == '.' && tokens[j - 1].in(text).size() <= 4) ++end;
        std::size_t start = tokens[i].start;
        // Look back over "X & " / "X and " joiners.
        std::size_t b = i;
        while (b >= 2) {
          const std::string_view gap =
              text.substr(tokens[b - 1].end, tokens[b].start - tokens[b - 1].end);
          if ((gap == " " && tokens[b - 1].in(text) == "and" && tokens[b - 2].capital &&
               text.substr(tokens[b - 2].end, tokens[b - 1].start - tokens[b - 2].end) == " ")) {
            b -= 2;
          } else if (gap == " & " && tokens[b - 1].capital) {
            b -= 1;
          } else {
            break;
          }
          start = tokens[b].start;
        }
        if (!(b < i && start < tokens[i].start)) start = tokens[i].start;
        out.push_back(Finding{start, end, "organization", 0.9, "rules.organization", false});
        i = j;
        continue;
      }
    }
    // A firm named by a person and a suffix alone: "Iyer & Associates", "Shah & Partners".
    if (j == i + 1 && i >= 1 && is(i, G::kOrgSuffix) && tokens[i - 1].capital &&
        !tokens[i - 1].codeLike && !is(i - 1, G::kStopWord)) {
      const std::string_view gap =
          text.substr(tokens[i - 1].end, tokens[i].start - tokens[i - 1].end);
      if (gap == " & " || gap == "&") {
        out.push_back(Finding{tokens[i - 1].start, tokens[i].end, "organization", 0.85,
                              "rules.organization", false});
        ++i;
        continue;
      }
    }
    // Place names from the gazetteer, longest first.
    std::size_t taken = 0;
    Gazetteer::Place place = Gazetteer::Place::none;
    if (is(i, G::kPlaceStart)) {
      words.clear();
      for (std::size_t k = i; k < j; ++k) words.push_back(tokens[k].in(text));
      place = g.place(words, 0, taken);
    }
    if (place != Gazetteer::Place::none) {
      const Token& last = tokens[i + taken - 1];
      const bool ambiguous =
          g.isCommonWord(Lower(t.in(text))) || (is(i, G::kFirstName) && taken == 1 && j > i + 1);
      const bool placeCue = i > 0 && [&] {
        const Lower w(tokens[i - 1].in(text));
        return w == "in" || w == "at" || w == "from" || w == "near" || w == "to" || w == "of" ||
               w == "city" || w == "state" || w == "district";
      }();
      if ((!ambiguous || placeCue) && (place != Gazetteer::Place::country || strict)) {
        out.push_back(Finding{t.start, last.end, "location", ambiguous ? 0.7 : 0.88,
                              "gazetteer.place", ambiguous});
        i += taken;
        continue;
      }
      if (place == Gazetteer::Place::country) {
        i += taken;
        continue;
      }
    }
    // People. The rules below are tried in order, and most names are settled by the first
    // few: the lower-case lookups are made only when a rule asks for them.
    bool honorific = false;
    if (i > 0) {
      const std::string_view gap = text.substr(tokens[i - 1].end, t.start - tokens[i - 1].end);
      honorific = is(i - 1, G::kHonorific) && (gap == " " || gap == ". ");
    }
    std::size_t runEnd = j;
    // A person's name is at most four words.
    if (runEnd - i > 4) runEnd = i + 4;
    const std::size_t len = runEnd - i;
    const Token& last = tokens[runEnd - 1];
    const bool firstKnown = is(i, G::kFirstName);
    const bool lastKnown = is(runEnd - 1, G::kLastName);
    int cueAnswer = -1, firstCommonAnswer = -1, lastCommonAnswer = -1;
    const auto cue = [&] {
      if (cueAnswer < 0) {
        cueAnswer = 0;
        if (i > 0) {
          const Token& p = tokens[i - 1];
          const std::string_view gap = text.substr(p.end, t.start - p.end);
          cueAnswer =
              gap.size() <= 3 && gap.find_first_of("\n|\t") == std::string_view::npos &&
              (g.isPersonCue(Lower(p.in(text))) ||
               (i >= 2 && Lower(p.in(text)) == "is" && Lower(tokens[i - 2].in(text)) == "name"));
        }
      }
      return cueAnswer == 1;
    };
    const auto firstCommon = [&] {
      if (firstCommonAnswer < 0) firstCommonAnswer = g.isCommonWord(Lower(t.in(text)));
      return firstCommonAnswer == 1;
    };
    const auto lastCommon = [&] {
      if (lastCommonAnswer < 0) lastCommonAnswer = g.isCommonWord(Lower(last.in(text)));
      return lastCommonAnswer == 1;
    };
    double confidence = 0;
    bool uncertain = false;
    if (honorific) {
      confidence = 0.95;
    } else if (len <= 3 && t.in(text).size() > 2 && (firstKnown || lastKnown) &&
               speakerLabel(text, t.start, last.end)) {
      confidence = 0.85;
    } else if (len == 1 && t.in(text).size() > 2 && speakerLabel(text, t.start, last.end) &&
               !firstCommon() && transcript()) {
      // Any name as a speaker's label, once the text shows itself as a transcript.
      confidence = 0.75;
    } else if (firstKnown && i > 0 && strongCue(text, tokens, i)) {
      // "Dear Mark", "Hi Grace", "my name is Bill": a first name even when it is also a word.
      confidence = 0.8;
    } else if (len >= 2 && firstKnown && lastKnown) {
      confidence = 0.96;
    } else if (len >= 2 && firstKnown && !firstCommon() && !lastCommon()) {
      confidence = 0.9;
    } else if (len >= 2 && firstKnown && !lastCommon()) {
      confidence = 0.8;
    } else if (len >= 2 && lastKnown && !firstCommon() && !is(i, G::kStopWord)) {
      confidence = 0.85;
    } else if (len >= 2 && firstKnown && !firstCommon() && !is(runEnd - 1, G::kStopWord)) {
      confidence = 0.75;
      uncertain = true;
    } else if (cue() && (firstKnown || lastKnown || (!firstCommon() && len >= 2))) {
      confidence = 0.85;
    } else if (len == 1 && firstKnown && !firstCommon() && t.in(text).size() > 2 &&
               !is(i, G::kStopWord)) {
      // (A month or a weekday that is also a first name, "April", is a date word alone.)
      confidence = 0.7;
      uncertain = true;
    } else if (cue() && !firstCommon()) {
      confidence = 0.6;
      uncertain = true;
    } else if (len == 2 && !firstCommon() && !lastCommon() && !is(runEnd - 1, G::kStopWord) &&
               t.in(text).size() > 2 && last.in(text).size() > 2 &&
               !startsSentence(text, t.start)) {
      // Two capitalised words that are neither English words nor known places: most often a
      // name from outside the lists.
      confidence = 0.65;
      uncertain = true;
    }
    if (confidence > 0) {
      out.push_back(Finding{t.start, last.end, "person", confidence,
                            honorific ? "rules.honorific" : "gazetteer.person", uncertain});
      i = runEnd;
      continue;
    }
    ++i;
  }
}

}  // namespace engine::privacy::detail
