// Institutions named after their town: a court, prison, hospital or council is written as a
// place (or a name) and the words that say what it is, before or after it ("Truro Crown Court",
// "HM Prison Wakefield", "Sąd Rejonowy w Lublinie", "tribunal judiciaire de Nanterre", "İzmir
// 3. Asliye Hukuk Mahkemesi"). Whoever found the place (rules, lists or the model), the words
// around it would go out in clear and tell the town's court to anyone; the finding is widened to
// the whole name, as an organisation.
#include <algorithm>
#include <bitset>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "privacy/detectors.hpp"
#include "privacy/gazetteer.hpp"

namespace engine::privacy::detail {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// The word without trailing punctuation or an apostrophe's suffix ("Mahkemesi'nde", "Mary's").
std::string_view core(std::string_view word) {
  // One pass for either apostrophe (' or U+2019), not at the word's start.
  for (std::size_t i = 2; i < word.size(); ++i)
    if (word[i] == '\'' || (word[i] == '\xE2' && i + 2 < word.size() && word[i + 1] == '\x80' &&
                            word[i + 2] == '\x99')) {
      word = word.substr(0, i);
      break;
    }
  while (!word.empty()) {
    const char c = word.back();
    if (c != ',' && c != '.' && c != ';' && c != ':' && c != '!' && c != '?' && c != ')' &&
        c != ']' && c != '"')
      break;
    word.remove_suffix(1);
  }
  return word;
}

// The word as the lists below hold it: its core in lower case.
std::string key(std::string_view word) {
  return lowerLatin(core(word));
}

bool capitalised(std::string_view w) {
  if (w.empty()) return false;
  const auto b = static_cast<unsigned char>(w[0]);
  if (b < 0x80) return w[0] >= 'A' && w[0] <= 'Z';
  // Latin capitals with a mark, as they open the names in these lists: two-byte letters whose
  // code point is a capital (Ś, Ż, Ü, İ, É...).
  if ((b & 0xE0) != 0xC0 || w.size() < 2) return false;
  const unsigned cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(w[1]) & 0x3Fu);
  if (cp >= 0xC0 && cp <= 0xDE) return cp != 0xD7;
  if (cp >= 0x100 && cp <= 0x17F) return cp == 0x130 || (cp < 0x138 ? cp % 2 == 0 : cp % 2 == 1);
  return false;
}

// What a court, prison, hospital, council or office is called, capitalised as part of a name.
constexpr std::string_view kHeadWords[] = {
    // English
    "court", "courts", "tribunal", "prison", "hmp", "hmyoi", "hospital", "infirmary", "clinic",
    "council", "police", "constabulary", "university", "college", "school", "academy", "office",
    "centre", "center", "authority", "commission", "agency", "trust", "registry", "ministry",
    "department", "service", "services", "prosecution",
    // German (compounds are matched by their endings below)
    "gericht", "staatsanwaltschaft", "jva", "klinikum", "krankenhaus", "klinik", "universität",
    "hochschule", "finanzamt", "jobcenter", "landratsamt", "bezirksamt", "jugendamt",
    "polizeipräsidium", "sparkasse", "volksbank", "stadtwerke", "rathaus", "stadtverwaltung",
    // French
    "tribunal", "cour", "conseil", "parquet", "chu", "chr", "hôpital", "clinique", "université",
    "préfecture", "mairie", "commissariat", "gendarmerie", "maison",
    // Spanish
    "juzgado", "audiencia", "ayuntamiento", "universidad", "fiscalía", "centro", "consejería",
    "diputación", "comisaría", "clínica",
    // Polish, in the cases a sentence puts them in
    "sąd", "sądu", "sądem", "sądzie", "sądowi", "szpital", "szpitala", "szpitalu", "szpitalem",
    "prokuratura", "prokuratury", "prokuraturze", "prokuraturą", "urząd", "urzędu", "urzędzie",
    "urzędem", "zakład", "zakładu", "zakładzie", "areszt", "aresztu", "areszcie", "uniwersytet",
    "uniwersytetu", "politechnika", "politechniki", "komenda", "komendy", "komendzie", "starostwo",
    "starostwa",
    // Turkish
    "mahkemesi", "mahkemesine", "hastanesi", "belediyesi", "üniversitesi", "cezaevi",
    "başsavcılığı", "savcılığı", "müdürlüğü", "valiliği", "kaymakamlığı", "adliyesi"};

// German compounds: Amtsgericht, Oberlandesgericht, Bundesgerichtshof, Universitätsklinikum,
// Kreiskrankenhaus, Justizvollzugsanstalt, Generalstaatsanwaltschaft.
constexpr std::string_view kCompoundEnds[] = {
    "gericht", "gerichtshof", "klinikum", "krankenhaus", "vollzugsanstalt", "staatsanwaltschaft"};

const std::unordered_set<std::string_view>& headSet() {
  static const std::unordered_set<std::string_view> set(std::begin(kHeadWords),
                                                        std::end(kHeadWords));
  return set;
}

bool isHead(const std::string& w) {
  if (headSet().count(w) != 0) return true;
  for (const std::string_view end : kCompoundEnds)
    if (w.size() > end.size() && std::string_view(w).ends_with(end)) return true;
  return false;
}

constexpr std::string_view kLowerCaseHeads[] = {
    "tribunal", "cour",      "conseil",  "parquet",      "préfecture",   "mairie",
    "juzgado",  "audiencia", "fiscalía", "ayuntamiento", "commissariat", "maison",
    "centre",   "hôpital",   "clinique", "chambre"};

// Heads that French and Spanish write in lower case ("le tribunal judiciaire de Nanterre").
bool isLowerCaseHead(const std::string& w) {
  return std::find(std::begin(kLowerCaseHeads), std::end(kLowerCaseHeads), w) !=
         std::end(kLowerCaseHeads);
}

// The letters the heads in lower case open with.
bool opensLowerCaseHead(char c) {
  return c == 'a' || c == 'c' || c == 'f' || c == 'j' || c == 'm' || c == 'p' || c == 't';
}

// A cheap first look, without allocating: could `word` be a head? A capitalised word whose core,
// lower-cased on the stack, is one or ends like a German compound; a word in lower case only when
// it is one French and Spanish write so. Words opening with a capital outside ASCII get the full
// look.
bool mayBeHead(std::string_view word) {
  if (word.size() < 3) return false;
  const auto b0 = static_cast<unsigned char>(word[0]);
  if (b0 >= 0x80) return capitalised(word);
  const bool upper = b0 >= 'A' && b0 <= 'Z';
  if (!upper && !(b0 >= 'a' && b0 <= 'z')) return false;
  // Lower-case heads all open with one of these letters.
  if (!upper && !opensLowerCaseHead(word[0])) return false;
  const std::string_view c = core(word);
  char buffer[32];
  if (c.size() < 3 || c.size() > sizeof buffer) return false;
  for (std::size_t i = 0; i < c.size(); ++i) buffer[i] = lowerAscii(c[i]);
  const std::string_view lowered(buffer, c.size());
  // The first three bytes folded into 15 bits (a letter's low five), set for each head's: most
  // words stop here, on a table that stays in the cache.
  const auto opening = [](std::string_view w) {
    return static_cast<std::size_t>(static_cast<unsigned char>(w[0]) & 0x1F) << 10 |
           static_cast<std::size_t>(static_cast<unsigned char>(w[1]) & 0x1F) << 5 |
           static_cast<std::size_t>(static_cast<unsigned char>(w[2]) & 0x1F);
  };
  using Openings = std::bitset<(1u << 15)>;
  static const auto openings = [&] {
    auto bits = std::make_unique<std::pair<Openings, Openings>>();  // any head's, lower case's
    for (const auto h : kHeadWords) bits->first.set(opening(h));
    for (const auto h : kLowerCaseHeads) bits->second.set(opening(h));
    return bits;
  }();
  const bool opens = (upper ? openings->first : openings->second).test(opening(lowered));
  static const std::unordered_set<std::string_view> lowerHeads(std::begin(kLowerCaseHeads),
                                                               std::end(kLowerCaseHeads));
  if (!upper) return opens && lowerHeads.count(lowered) != 0;
  if (opens && headSet().count(lowered) != 0) return true;
  if (lowered.size() < 9) return false;
  for (const std::string_view end : kCompoundEnds)
    if (lowered.size() > end.size() && lowered.ends_with(end)) return true;
  return false;
}

// Words that join a head to its town: "Sąd Rejonowy w Lublinie", "CHU de Bordeaux", "Court of
// Appeal of", "Amt für ... von".
bool isConnector(const std::string& w) {
  static constexpr std::string_view words[] = {"of",  "de",  "du", "des", "d'", "w", "we",
                                               "von", "del", "di", "zu",  "la", "lo"};
  return std::find(std::begin(words), std::end(words), w) != std::end(words);
}

// "3", "3.", "n.º", "nº", "No.", "Nr." inside a court's name.
bool isNumbering(std::string_view w) {
  if (w.empty()) return false;
  if (std::all_of(w.begin(), w.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
    return w[0] >= '0' && w[0] <= '9';
  const std::string k = key(w);
  return k == "n.º" || k == "nº" || k == "no" || k == "nr" || k == "n°";
}

bool endsPhrase(std::string_view w) {
  return !w.empty() && std::string_view(",;:!?)(").find(w.back()) != std::string_view::npos;
}

struct Word {
  std::size_t start, end;
};

// The word ending at or before `at` on the same line (over spaces only), if any.
bool wordBefore(std::string_view text, std::size_t at, Word& out) {
  std::size_t e = at;
  while (e > 0 && isSpace(text[e - 1])) --e;
  if (e == 0 || text[e - 1] == '\n' || e + 3 < at) return false;
  std::size_t b = e;
  while (b > 0 && !isSpace(text[b - 1]) && text[b - 1] != '\n') --b;
  out = Word{b, e};
  return true;
}

bool wordAfter(std::string_view text, std::size_t at, Word& out) {
  std::size_t b = at;
  while (b < text.size() && isSpace(text[b])) ++b;
  if (b >= text.size() || text[b] == '\n' || b > at + 3 || b == at) return false;
  std::size_t e = b;
  while (e < text.size() && !isSpace(text[e]) && text[e] != '\n') ++e;
  out = Word{b, e};
  return true;
}

// Words that never open an institution's name: articles, pronouns, months, headings.
bool startsNothing(std::string_view word) {
  static constexpr std::string_view articles[] = {
      "der", "die", "das",  "den",  "dem", "des",   "ein", "eine", "einer", "einem",
      "im",  "am",  "beim", "vom",  "zum", "zur",   "le",  "la",   "les",   "l'",
      "un",  "une", "au",   "aux",  "el",  "los",   "las", "una",  "al",    "the",
      "a",   "an",  "this", "that", "our", "their", "his", "her"};
  const Gazetteer& g = Gazetteer::shared();
  const std::string_view c = core(word);
  const std::string k = key(word);
  return g.isStopWord(c) || g.isHonorific(c) ||
         std::find(std::begin(articles), std::end(articles), k) != std::end(articles);
}

// Words that say what kind of body it is without naming one ("High Court", "Sąd Rejonowy"):
// a name made of these and heads alone is no particular institution.
bool isGeneric(const std::string& w) {
  static constexpr std::string_view words[] = {"high",          "supreme",
                                               "crown",         "county",
                                               "magistrates",   "family",
                                               "district",      "employment",
                                               "appeal",        "upper",
                                               "first-tier",    "civil",
                                               "criminal",      "administrative",
                                               "royal",         "central",
                                               "national",      "general",
                                               "federal",       "state",
                                               "regional",      "local",
                                               "city",          "municipal",
                                               "probation",     "health",
                                               "legal",         "foreign",
                                               "home",          "public",
                                               "social",        "hm",
                                               "her",           "majesty",
                                               "his",           "revenue",
                                               "customs",       "tax",
                                               "labour",        "juvenile",
                                               "youth",         "coroner",
                                               "rejonowy",      "rejonowego",
                                               "rejonowym",     "okręgowy",
                                               "okręgowego",    "okręgowym",
                                               "apelacyjny",    "apelacyjnego",
                                               "najwyższy",     "wojewódzki",
                                               "wojewódzkiego", "powiatowy",
                                               "miejski",       "bölge",
                                               "adliye",        "asliye",
                                               "hukuk",         "ceza",
                                               "şehir",         "devlet",
                                               "üniversite",    "judiciaire",
                                               "administratif", "d'appel",
                                               "commerce",      "provincial",
                                               "superior",      "nacional",
                                               "penal",         "universitario",
                                               "bundes",        "landes",
                                               "ober"};
  return std::find(std::begin(words), std::end(words), w) != std::end(words);
}

// Whether [start, end) holds a word that names a particular one: capitalised, and neither a
// head, a connector, numbering nor a word of kind.
bool namesOne(std::string_view text, std::size_t start, std::size_t end) {
  for (std::size_t at = start; at < end;) {
    std::size_t e = at;
    while (e < end && !isSpace(text[e])) ++e;
    const std::string_view word = text.substr(at, e - at);
    const std::string k = key(word);
    if (capitalised(word) && !isHead(k) && !isGeneric(k) && !isConnector(k) && !isNumbering(word) &&
        !startsNothing(word))
      return true;
    at = e;
    while (at < end && isSpace(text[at])) ++at;
  }
  return false;
}

// Whether the word at `p` opens a line or sentence, where a capital says nothing.
bool opensSentence(std::string_view text, std::size_t p) {
  while (p > 0 && isSpace(text[p - 1])) --p;
  if (p == 0 || text[p - 1] == '\n') return true;
  const char c = text[p - 1];
  return c == '!' || c == '?' || (c == '.' && p >= 3 && text[p - 2] >= 'a' && text[p - 2] <= 'z');
}

bool nameKind(std::string_view category) {
  return category == "person" || category == "organization" || category == "location";
}

// The span of an institution's name around [start, end) (a place, a name or a head word found
// in the text), or none (an empty span). `free` says whether a word may be taken.
template <typename Free>
Span widen(std::string_view text, std::size_t start, std::size_t end, const Free& free) {
  const auto wordText = [&](const Word& w) { return text.substr(w.start, w.end - w.start); };
  // Most names have no head within reach: a cheap look at the words around rules them out.
  {
    bool near = false;
    Word w{};
    for (std::size_t at = start, n = 0; !near && n < 7 && wordBefore(text, at, w);
         at = w.start, ++n)
      near = mayBeHead(wordText(w));
    for (std::size_t at = start; !near && at < end;) {
      std::size_t e = at;
      while (e < end && !isSpace(text[e])) ++e;
      near = mayBeHead(text.substr(at, e - at));
      at = e + 1;
    }
    for (std::size_t at = end, n = 0; !near && n < 5 && wordAfter(text, at, w); at = w.end, ++n)
      near = mayBeHead(wordText(w));
    if (!near) return Span{};
  }
  // Does the span hold a head itself ("Szpitala Wojewódzkiego", "Adliye Mahkemesi")?
  bool holdsHead = false;
  for (std::size_t at = start; at < end;) {
    std::size_t e = at;
    while (e < end && !isSpace(text[e])) ++e;
    const std::string_view word = text.substr(at, e - at);
    holdsHead = holdsHead || (capitalised(word) && isHead(key(word)));
    at = e;
    while (at < end && isSpace(text[at])) ++at;
  }
  Word w{};

  // Before. With a head inside: the capitalised words of its name before it ("İstanbul Bölge").
  // Without: [capitals] head [words of its name] [connector] <span>, the farthest head whose
  // words up to the span all belong to a name.
  std::vector<Word> before;  // nearest first
  for (std::size_t at = start; before.size() < 7 && wordBefore(text, at, w); at = w.start) {
    const std::string_view word = wordText(w);
    // Punctuation, or a case ending after an apostrophe on a name ("Mahkemesi'nde"), closes a
    // name; French elisions in lower case do not ("prud'hommes").
    if (endsPhrase(word) || (word.back() == '.' && !isNumbering(word)) ||
        (capitalised(word) && !isNumbering(word) && core(word).size() != word.size()) ||
        !free(w.start, w.end))
      break;
    before.push_back(w);
  }
  if (holdsHead) {
    for (std::size_t m = 0; m < before.size() && m < 3; ++m) {
      const std::string_view word = wordText(before[m]);
      if (!(capitalised(word) || isNumbering(word)) || startsNothing(word)) break;
      // A sentence's first word is capitalised whatever it is: only a known place joins.
      if (opensSentence(text, before[m].start) &&
          (Gazetteer::shared().flags(core(word)) & Gazetteer::kPlaceStart) == 0)
        break;
      start = before[m].start;
    }
  } else {
    for (std::size_t h = before.size(); h-- > 0;) {
      const std::string_view head = wordText(before[h]);
      const std::string k = key(head);
      const bool lowerHead = !capitalised(head) && isLowerCaseHead(k);
      if (!lowerHead && !(capitalised(head) && isHead(k))) continue;
      // Between: capitalised words, numbering and connectors; after a head written in lower
      // case, up to two lower-case words too ("tribunal judiciaire de", "cour d'appel de").
      int lowerWords = 0;
      bool ok = true;
      for (std::size_t m = h; m-- > 0 && ok;) {
        const std::string_view word = wordText(before[m]);
        if (capitalised(word) || isNumbering(word) || isConnector(key(word))) continue;
        ok = lowerHead && ++lowerWords <= 2;
      }
      if (!ok) continue;
      start = before[h].start;
      holdsHead = true;
      // "HM Prison", "HMP": short all-capital words just before the head.
      while (wordBefore(text, start, w) && w.end - w.start <= 4 &&
             std::all_of(text.begin() + static_cast<std::ptrdiff_t>(w.start),
                         text.begin() + static_cast<std::ptrdiff_t>(w.end),
                         [](char c) { return c >= 'A' && c <= 'Z'; }) &&
             free(w.start, w.end))
        start = w.start;
      break;
    }
  }

  // After: [capitalised words, numbering] head ("Truro Crown Court", "İzmir 3. Asliye Hukuk
  // Mahkemesi"), to the last head of the run; once it is an institution's name, to the end of
  // the run ("HM Prison Wakefield", "Amtsgericht Leipzig"), and on to the town it is of
  // ("Szpitala Wojewódzkiego w Gdańsku").
  std::size_t at = end;
  std::size_t runEnd = end;
  for (std::size_t n = 0; n < 5 && wordAfter(text, at, w); at = w.end, ++n) {
    const std::string_view word = wordText(w);
    if (!free(w.start, w.end)) break;
    if (capitalised(word) && isHead(key(word))) {
      end = w.start + core(word).size();
      holdsHead = true;
    } else if ((!capitalised(word) && !isNumbering(word)) || startsNothing(word)) {
      break;
    }
    runEnd = w.start + core(word).size();
    if (endsPhrase(word) || (!isNumbering(word) && core(word).size() != word.size())) break;
  }
  if (holdsHead) end = std::max(end, runEnd);
  // A case ending on the name's last word stays outside it ("Hastanesi'ne").
  {
    std::size_t b = end;
    while (b > start && !isSpace(text[b - 1])) --b;
    const std::string_view last = text.substr(b, end - b);
    if (holdsHead && isHead(key(last))) end = b + core(last).size();
  }
  if (holdsHead && wordAfter(text, end, w) && isConnector(key(wordText(w))) &&
      key(wordText(w)) != "of" && core(wordText(w)).size() == wordText(w).size() &&
      free(w.start, w.end)) {
    Word town{};
    std::size_t townEnd = end;
    for (std::size_t from = w.end, n = 0;
         n < 3 && wordAfter(text, from, town) && capitalised(wordText(town)) &&
         !startsNothing(wordText(town)) && free(town.start, town.end);
         from = town.end, ++n) {
      townEnd = town.start + core(wordText(town)).size();
      if (core(wordText(town)).size() != wordText(town).size()) break;
    }
    end = std::max(end, townEnd);
  }
  return holdsHead ? Span{start, end} : Span{};
}

}  // namespace

bool namesInstitutionKind(std::string_view word) {
  return capitalised(word) && isHead(key(word));
}

void widenInstitutions(std::string_view text, std::vector<Finding>& kept,
                       const std::vector<Span>& protect) {
  std::vector<Span> guarded = protect;
  std::sort(guarded.begin(), guarded.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  // A word may be taken when no protected span and no finding but a name (which the widened one
  // absorbs) touches it.
  const auto free = [&](std::size_t s, std::size_t e) {
    auto p = std::lower_bound(guarded.begin(), guarded.end(), s,
                              [](const Span& g, std::size_t at) { return g.end <= at; });
    for (; p != guarded.end() && p->start < e; ++p)
      if (p->end > p->start) return false;
    const auto first = std::lower_bound(
        kept.begin(), kept.end(), s, [](const Finding& f, std::size_t at) { return f.end <= at; });
    for (auto k = first; k != kept.end() && k->start < e; ++k)
      if (!nameKind(k->category)) return false;
    return true;
  };
  // The words that may be heads, found in one pass: most texts hold few, and only the names near
  // one are looked at again.
  std::vector<Word> candidates;
  for (std::size_t p = 0; p < text.size();) {
    if ((p > 0 && !isSpace(text[p - 1]) && text[p - 1] != '\n') ||
        !(capitalised(text.substr(p, 2)) || opensLowerCaseHead(text[p]))) {
      ++p;
      continue;
    }
    std::size_t e = p;
    while (e < text.size() && !isSpace(text[e]) && text[e] != '\n') ++e;
    if (mayBeHead(text.substr(p, e - p))) candidates.push_back(Word{p, e});
    p = e;
  }
  if (candidates.empty()) return;
  // Seven words before a name and five after reach no further than this many bytes, but for
  // words of unusual length (which the look inside `widen` then finds).
  constexpr std::size_t kReachBefore = 256, kReachAfter = 192;
  const auto near = [&](std::size_t s, std::size_t e) {
    const auto it = std::lower_bound(candidates.begin(), candidates.end(),
                                     s > kReachBefore ? s - kReachBefore : 0,
                                     [](const Word& w, std::size_t at) { return w.end <= at; });
    return it != candidates.end() && it->start < e + kReachAfter;
  };
  bool changed = false;
  for (Finding& f : kept) {
    if (!nameKind(f.category) || !near(f.start, f.end)) continue;
    const Span s = widen(text, f.start, f.end, free);
    if (s.end == 0 || (s.start == f.start && s.end == f.end && f.category == "organization"))
      continue;
    f.start = s.start;
    f.end = s.end;
    f.category = "organization";
    f.detector = "rules.institution";
    changed = true;
  }
  // Heads no finding touches, with their town: "Sąd Rejonowy w Lublinie" where the town's case
  // ending keeps it from every list.
  std::vector<Finding> added;
  std::size_t past = 0;  // the end of the last one added
  for (const Word& c : candidates) {
    if (c.start < past) continue;
    const std::size_t p = c.start, e = c.end;
    const std::string_view word = text.substr(p, e - p);
    const std::string k = key(word);
    if (!(capitalised(word) ? isHead(k) : isLowerCaseHead(k)) || !free(p, e)) continue;
    const std::size_t headEnd = p + core(word).size();
    const Span s = widen(text, p, headEnd, free);
    if (s.end == 0 || !(s.start < p || s.end > headEnd) || !namesOne(text, s.start, s.end))
      continue;
    const auto next =
        std::lower_bound(kept.begin(), kept.end(), s.start,
                         [](const Finding& f, std::size_t at) { return f.end <= at; });
    if (next != kept.end() && next->start < s.end) continue;
    added.push_back(Finding{s.start, s.end, "organization", 0.85, "rules.institution", false});
    past = s.end;
  }
  if (!changed && added.empty()) return;
  kept.insert(kept.end(), added.begin(), added.end());
  // Name findings now inside a widened one go; the others never overlap it (see `free`).
  std::sort(kept.begin(), kept.end(), [](const Finding& a, const Finding& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  std::vector<Finding> out;
  out.reserve(kept.size());
  for (Finding& f : kept) {
    if (!out.empty() && f.start < out.back().end) {
      if (f.end > out.back().end) out.back().end = f.end;  // two widened over each other
      continue;
    }
    out.push_back(std::move(f));
  }
  kept = std::move(out);
}

}  // namespace engine::privacy::detail
