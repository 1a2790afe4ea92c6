#include "privacy/entity_recogniser.hpp"

#include <string>

#include "privacy/detectors.hpp"
#include "protocol/request_progress.hpp"
#include "recogniser/installed_recogniser.hpp"
#include "recogniser/model_manifest.hpp"

namespace engine::privacy::detail {
namespace {

using recogniser::EntityKind;

// Below this the recogniser's finding goes to review in the strict modes (and is dropped under
// the scanner's threshold, 0.6 or 0.5).
constexpr double kSure = 0.8;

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
                                               "saygılarımla",
                                               "fatura",
                                               "av",
                                               "hasta",
                                               "z",
                                               "श्री",
                                               "श्रीमती",
                                               "डॉ"};
  std::string lower;
  for (const char c : word) lower += lowerAscii(c);
  // The capitals outside ASCII in these words.
  for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"Ü", "ü"},
                                 {"Ç", "ç"},
                                 {"Ş", "ş"},
                                 {"İ", "i"}}) {
    for (std::size_t at = lower.find(from); at != std::string::npos; at = lower.find(from, at))
      lower.replace(at, from.size(), to);
  }
  while (!lower.empty() && (lower.back() == '.' || lower.back() == ',' || lower.back() == ':'))
    lower.pop_back();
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
  for (const auto& s : spans) {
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
    const auto [start, end] = trimmed(text, s.start, s.end);
    if (start >= end) continue;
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
