#include "privacy/entity_recogniser.hpp"

#include <algorithm>
#include <string>
#include <tuple>

#include "privacy/detectors.hpp"
#include "privacy/gazetteer.hpp"
#include "protocol/request_progress.hpp"
#include "recogniser/installed_recogniser.hpp"
#include "recogniser/model_manifest.hpp"

namespace engine::privacy::detail {
namespace {

using recogniser::EntityKind;

// Below this the recogniser's finding goes to review in the strict modes (and is dropped under
// the scanner's threshold, 0.6 or 0.5).
constexpr double kSure = 0.8;
// A word the model alone calls a name where capitals say nothing (see `capitalCarriesNoSign`):
// under the standard mode's threshold (0.6), so it is left in clear there, and at the strict
// modes' (0.5), so it is asked about there.
constexpr double kLoneWordDoubt = 0.55;

// Placeholder-shaped runs are blanked (same byte length, so offsets hold) before the model
// reads the text: "[PERSON_001]" is not a name, and must not join the name beside it.
std::string withoutPlaceholders(std::string_view text, bool& changed) {
  std::string out(text);
  changed = false;
  for (std::size_t open = out.find('['); open != std::string::npos;
       open = out.find('[', open + 1)) {
    const std::size_t close = out.find(']', open);
    if (close == std::string::npos) break;
    if (close - open > 64 || !isPlaceholder(std::string_view(out).substr(open, close - open + 1)))
      continue;
    out.replace(open, close - open + 1, close - open + 1, ' ');
    changed = true;
    open = close;
  }
  return out;
}

// The word in lower case, without a trailing full stop, comma or colon.
std::string lowerWord(std::string_view word) {
  std::string lower = lowerLatin(word);
  while (!lower.empty() && (lower.back() == '.' || lower.back() == ',' || lower.back() == ':'))
    lower.pop_back();
  return lower;
}

// Words that are never a name on their own: salutations, closings, titles and form headings of
// the product's languages. A model trained on English news takes them for names when they open
// a line in another language ("Sehr geehrte", "Cordialement", "Sayın").
bool neverAName(std::string_view word) {
  static constexpr std::string_view words[] = {"dear",
                                               "yours",
                                               "sincerely",
                                               "faithfully",
                                               "regards",
                                               "mr",
                                               "mrs",
                                               "ms",
                                               "miss",
                                               "dr",
                                               "sir",
                                               "madam",
                                               "invoice",
                                               "the",
                                               "sehr",
                                               "geehrte",
                                               "geehrter",
                                               "mit",
                                               "freundlichen",
                                               "grüßen",
                                               "herr",
                                               "herrn",
                                               "frau",
                                               "unser",
                                               "unsere",
                                               "der",
                                               "die",
                                               "das",
                                               "rechnung",
                                               "hausarzt",
                                               "madame",
                                               "monsieur",
                                               "mme",
                                               "mlle",
                                               "m",
                                               "maître",
                                               "cordialement",
                                               "facture",
                                               "estimada",
                                               "estimado",
                                               "señor",
                                               "señora",
                                               "don",
                                               "doña",
                                               "atentamente",
                                               "factura",
                                               "szanowny",
                                               "szanowna",
                                               "szanowni",
                                               "pan",
                                               "pani",
                                               "panie",
                                               "mecenasie",
                                               "poważaniem",
                                               "faktura",
                                               "sayın",
                                               "müvekkilim",
                                               "müvekkilimiz",
                                               "saygılarımla",
                                               "fatura",
                                               "av",
                                               "hasta",
                                               "z",
                                               "श्री",
                                               "श्रीमती",
                                               "डॉ"};
  const std::string lower = lowerWord(word);
  for (const auto w : words)
    if (w == lower) return true;
  return false;
}

// Words of closed classes that the model, trained on English, takes for names when they are
// capitalised: weekdays, months and the polite pronouns of German, and the weekdays and months of
// Turkish, which are capitalised in dates. Never a name standing alone; beside another name
// ("April Jones") they are left to the model.
bool closedClassWord(std::string_view word) {
  static constexpr std::string_view words[] = {
      "montag",   "dienstag", "mittwoch", "donnerstag", "freitag", "samstag",   "sonnabend",
      "sonntag",  "januar",   "jänner",   "februar",    "märz",    "april",     "mai",
      "juni",     "juli",     "august",   "september",  "oktober", "november",  "dezember",
      "sie",      "ihnen",    "ihr",      "ihre",       "ihren",   "ihrem",     "ihrer",
      "ihres",    "du",       "dich",     "dir",        "euch",    "pazartesi", "salı",
      "çarşamba", "perşembe", "cuma",     "cumartesi",  "pazar",   "ocak",      "şubat",
      "mart",     "nisan",    "mayıs",    "haziran",    "temmuz",  "ağustos",   "eylül",
      "ekim",     "kasım",    "aralık"};
  const std::string lower = lowerWord(word);
  for (const auto w : words)
    if (w == lower) return true;
  return false;
}

// True when `word` begins with a lower-case Latin letter: in the cased languages a name does
// not, so such a word at either end of a span is the model reaching past the name.
bool lowerInitial(std::string_view word) {
  if (word.empty()) return false;
  const auto b0 = static_cast<unsigned char>(word[0]);
  if (b0 < 0x80) return b0 >= 'a' && b0 <= 'z';
  if (word.size() < 2 || (b0 & 0xE0) != 0xC0) return false;  // two-byte letters only
  const unsigned cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(word[1]) & 0x3Fu);
  if (cp >= 0xDF && cp <= 0xFF) return cp != 0xF7;
  if (cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F) return true;
  if (cp == 0x130) return false;
  if (cp >= 0x100 && cp <= 0x137) return cp % 2 == 1;
  if (cp >= 0x139 && cp <= 0x148) return cp % 2 == 0;
  if (cp >= 0x14A && cp <= 0x177) return cp % 2 == 1;
  if (cp >= 0x179 && cp <= 0x17E) return cp % 2 == 0;
  return false;
}

bool hasLetter(std::string_view text) {
  for (const char c : text)
    if (isAsciiAlnum(c) || static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The span without the words at its ends that are not part of a name; empty when none is left.
std::pair<std::size_t, std::size_t> trimmed(std::string_view text, std::size_t start,
                                            std::size_t end) {
  const auto wordAt = [&](std::size_t from) {
    std::size_t e = from;
    while (e < end && text[e] != ' ' && text[e] != '\n' && text[e] != '\t') ++e;
    return e;
  };
  const auto notName = [&](std::string_view w) {
    return neverAName(w) || lowerInitial(w) || !hasLetter(w);
  };
  while (start < end) {
    const std::size_t e = wordAt(start);
    if (!notName(text.substr(start, e - start))) break;
    start = e;
    while (start < end && (text[start] == ' ' || text[start] == '\n' || text[start] == '\t'))
      ++start;
  }
  while (end > start) {
    std::size_t b = end;
    while (b > start && text[b - 1] != ' ' && text[b - 1] != '\n' && text[b - 1] != '\t') --b;
    if (!notName(text.substr(b, end - b))) break;
    end = b;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\t'))
      --end;
  }
  return {start, end};
}

// The word ending just before `at` (over spaces only), and where it starts; empty when a line
// break or the text's start comes first.
std::string_view wordBefore(std::string_view text, std::size_t at, std::size_t& from) {
  std::size_t e = at;
  while (e > 0 && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  std::size_t b = e;
  while (b > 0 && text[b - 1] != ' ' && text[b - 1] != '\t' && text[b - 1] != '\n') --b;
  from = b;
  return text.substr(b, e - b);
}

bool isGermanDeterminer(std::string_view word) {
  static constexpr std::string_view words[] = {
      "der",     "die",    "das",    "den",    "dem",    "des",    "ein",     "eine",
      "einen",   "einem",  "einer",  "eines",  "unser",  "unsere", "unseren", "unserem",
      "unserer", "ihr",    "ihre",   "ihren",  "ihrem",  "ihrer",  "sein",    "seine",
      "seinen",  "seinem", "seiner", "kein",   "keine",  "keinen", "keinem",  "keiner",
      "dieser",  "diese",  "diesen", "diesem", "dieses", "jeder",  "jede",    "jeden",
      "jedem",   "im",     "am",     "zum",    "zur",    "vom",    "beim"};
  const std::string lower = lowerWord(word);
  for (const auto w : words)
    if (w == lower) return true;
  return false;
}

// True after a German article or determiner with at most two adjectives between ("den
// beigefügten Entwurf", "Der Kläger"), where German capitalises every noun.
bool afterGermanDeterminer(std::string_view text, std::size_t start) {
  std::size_t from = 0;
  std::string_view prev = wordBefore(text, start, from);
  for (int adjectives = 0; adjectives <= 2 && !prev.empty(); ++adjectives) {
    if (isGermanDeterminer(prev)) return true;
    // Only an adjective in lower case, joined by a space, may stand between.
    if (!lowerInitial(prev) || !isWordByte(prev.back())) return false;
    prev = wordBefore(text, from, from);
  }
  return false;
}

// True where a capital says nothing about a word: at the start of a line or sentence (every
// language capitalises there), and after a German determiner. A model trained on English news
// takes such words for names.
bool capitalCarriesNoSign(std::string_view text, std::size_t start) {
  std::size_t from = 0;
  std::string_view prev = wordBefore(text, start, from);
  if (prev.empty()) return true;
  const char last = prev.back();
  if (last == '!' || last == '?') return true;
  // A full stop after a word in lower case ends a sentence; after "Dr." or "3." it need not.
  if (last == '.' && prev.size() >= 3 && lowerInitial(prev) &&
      std::none_of(prev.begin(), prev.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  return afterGermanDeterminer(text, start);
}

// Whether the text reads as German: two or more of its words are German function words that
// no other of the product's languages writes. German capitalises every noun, so there a
// capital alone makes nothing a name.
bool readsAsGerman(std::string_view text) {
  static constexpr std::string_view words[] = {
      "und",  "der",  "das",  "nicht", "mit",   "für",    "von",  "ist",   "dem",
      "des",  "ein",  "eine", "einen", "wir",   "sie",    "auf",  "bei",   "zu",
      "im",   "vom",  "zum",  "zur",   "wurde", "wird",   "hat",  "haben", "sind",
      "auch", "sich", "nach", "über",  "oder",  "werden", "ihre", "ihnen", "bitte"};
  int hits = 0;
  for (std::size_t at = 0; at < text.size() && hits < 2;) {
    while (at < text.size() && !isWordByte(text[at])) ++at;
    std::size_t e = at;
    while (e < text.size() && isWordByte(text[e])) ++e;
    if (e - at >= 2 && e - at <= 6) {
      const std::string lower = lowerWord(text.substr(at, e - at));
      for (const auto w : words)
        if (w == lower) {
          ++hits;
          break;
        }
    }
    at = e;
  }
  return hits >= 2;
}

// Whether what stands just before `start` makes a capitalised German word a name: a title or
// form of address ("Herr Kranich", "Dr. Arslan"), another capitalised word, a preposition of
// place.
bool namedByWhatPrecedes(std::string_view text, std::size_t start) {
  std::size_t from = 0;
  const std::string_view prev = wordBefore(text, start, from);
  if (prev.empty()) return false;
  std::string_view bare = prev;
  while (!bare.empty() && bare.back() == '.') bare.remove_suffix(1);
  if (Gazetteer::shared().isHonorific(bare) || Gazetteer::shared().isHonorific(prev)) return true;
  // Within a run of capitalised words ("Stefan Brauckmann"), or after a preposition of place
  // ("aus Leipzig"), a German capital is more than a noun's.
  if (!lowerInitial(prev) && isWordByte(prev.back()) && !isGermanDeterminer(prev) &&
      !capitalCarriesNoSign(text, from))
    return true;
  const std::string lower = lowerWord(prev);
  return lower == "aus" || lower == "in" || lower == "nach" || lower == "nahe";
}

// Whether no word of `value` is a known first name or place, a firm's suffix or a kind of
// institution: the model's word alone says it is a name. Surnames do not count here: the lists
// hold many that are German nouns too ("zum Ende des Jahres"), where first names seldom are.
bool noWordKnown(std::string_view value) {
  const Gazetteer& g = Gazetteer::shared();
  for (std::size_t at = 0; at < value.size();) {
    std::size_t e = value.find(' ', at);
    if (e == std::string_view::npos) e = value.size();
    const std::string_view word = value.substr(at, e - at);
    if ((g.flags(word) &
         (Gazetteer::kFirstName | Gazetteer::kPlaceStart | Gazetteer::kOrgSuffix)) != 0 ||
        namesInstitutionKind(word))
      return false;
    at = e + 1;
  }
  return true;
}

// A single word that nothing but the model calls a name: no name list knows it, and it is not an
// acronym or code.
bool loneUnknownWord(std::string_view word) {
  if (word.find(' ') != std::string_view::npos) return false;
  bool lower = false;
  for (const char c : word) {
    if (c >= '0' && c <= '9') return false;
    lower = lower || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
  }
  if (!lower) return false;  // "NHS", "AIIMS"
  const auto flags = Gazetteer::shared().flags(word);
  return (flags & (Gazetteer::kFirstName | Gazetteer::kLastName | Gazetteer::kPlaceStart)) == 0;
}

}  // namespace

void findEntities(std::string_view text, Mode mode, std::vector<Finding>& out) {
  if (mode == Mode::fast) return;
  const auto model = recogniser::InstalledRecogniser::shared().current();
  if (!model) return;
  bool masked = false;
  const std::string blanked =
      text.find('[') == std::string_view::npos ? std::string() : withoutPlaceholders(text, masked);
  const std::string_view read = masked ? std::string_view(blanked) : text;
  bool stopped = false;
  const auto spans = model->find(
      read,
      [](std::size_t done, std::size_t total) {
        if (total > 1)
          progress::report(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total),
                           "part");
        return !progress::stopRequested();
      },
      &stopped);
  if (stopped) throw progress::Stopped();
  // Each span without the words at its ends that are not names; then initials the model reads
  // one by one ("C.A. Whomersley" as C, A and Whomersley) are one name: spans of one kind with
  // only full stops and a space between are joined.
  std::vector<recogniser::EntitySpan> joined;
  for (recogniser::EntitySpan s : spans) {
    if (s.kind == EntityKind::other) continue;
    std::tie(s.start, s.end) = trimmed(text, s.start, s.end);
    if (s.start >= s.end) continue;
    if (!joined.empty() && joined.back().kind == s.kind && s.start > joined.back().end &&
        s.start - joined.back().end <= 2 && text[joined.back().end] == '.' &&
        text.substr(joined.back().end, s.start - joined.back().end).find_first_not_of(". ") ==
            std::string_view::npos) {
      joined.back().end = s.end;
      joined.back().score = std::min(joined.back().score, s.score);
      continue;
    }
    joined.push_back(s);
  }
  const bool german = !joined.empty() && readsAsGerman(text);
  for (const auto& s : joined) {
    std::string_view category;
    std::string_view detector;
    switch (s.kind) {
      case EntityKind::person:
        category = "person";
        detector = "recogniser.person";
        break;
      case EntityKind::organization:
        category = "organization";
        detector = "recogniser.organization";
        break;
      case EntityKind::location:
        category = "location";
        detector = "recogniser.place";
        break;
      case EntityKind::other:
        continue;
    }
    const std::size_t start = s.start, end = s.end;
    const std::string_view value = text.substr(start, end - start);
    const bool lone = value.find(' ') == std::string_view::npos;
    if (lone && closedClassWord(value)) continue;
    // A lone word opening a sentence, a lone word in German text (but a place, or a name after a
    // title), and German nouns after their article ("das Urteil Berufung"), when nothing else
    // knows them.
    if ((lone && loneUnknownWord(value) &&
         (capitalCarriesNoSign(text, start) ||
          (s.kind != EntityKind::location && german && !namedByWhatPrecedes(text, start)))) ||
        (!lone && afterGermanDeterminer(text, start) && noWordKnown(value))) {
      out.push_back(
          Finding{start, end, category, std::min(s.score, kLoneWordDoubt), detector, true});
      continue;
    }
    out.push_back(Finding{start, end, category, s.score, detector, s.score < kSure});
  }
}

void entitiesChecked(std::string_view sanitised, Mode mode) {
  if (mode == Mode::fast) return;
  const auto model = recogniser::InstalledRecogniser::shared().current();
  if (!model) return;
  // In the form the model reads it: with its placeholders blanked.
  bool masked = false;
  const std::string blanked = withoutPlaceholders(sanitised, masked);
  model->remember(masked ? std::string_view(blanked) : sanitised);
}

std::optional<std::string> entityRecogniserNote(Mode mode) {
  if (mode == Mode::fast) return std::nullopt;
  const auto& manifest = recogniser::modelManifest();
  switch (recogniser::InstalledRecogniser::shared().status().state) {
    case recogniser::State::ready:
      return std::nullopt;
    case recogniser::State::loading:
      return manifest.loadingNote;
    case recogniser::State::failed:
      return manifest.failedNote;
    case recogniser::State::absent:
      break;
  }
  return manifest.absentNote;
}

}  // namespace engine::privacy::detail
