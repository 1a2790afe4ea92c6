// Recall and precision of people, organisations and places on labelled professional texts
// (quality/<language>.jsonl: {"t": text, "e": [[value, kind], ...]}, every occurrence of a value
// a mention), with the rules alone and with the rules and the model, per language; how many
// clean texts (quality/clean.jsonl) were altered; and whether every text's scan restores
// exactly. A mention counts as hidden when findings of any kind cover all its bytes but spaces
// (and a closing full stop);
// a finding of a name kind counts as right when it overlaps a labelled mention.
// Usage: bench_recogniser_quality [model folder]  (default: the test cache's manifest model)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "privacy/scan_store.hpp"
#include "privacy/scanner.hpp"
#include "recogniser/installed_recogniser.hpp"
#include "recogniser_model.hpp"

namespace {

using engine::privacy::Finding;

// A half-open byte range, start up to but not including end, in the owning Text's string. The kind
// comes straight from the label file and becomes a key in measure's result, so it has to be one of
// the names kindOfCategory returns for recall and precision to land in the same row.
struct Mention {
  std::size_t start, end;
  std::string kind;
};

// Two separate tallies: hidden out of mentions gives recall, right out of findings gives
// precision. One finding may touch several mentions and several findings may share one, so right
// and hidden need not agree.
struct Counts {
  std::size_t mentions = 0, hidden = 0, findings = 0, right = 0;
};

// Folds "location" and "gpe" into one kind. An empty result keeps a finding out of the precision
// figures, though its bytes still count as covered for recall.
std::string kindOfCategory(std::string_view c) {
  if (c == "person") return "person";
  if (c == "organization") return "organization";
  if (c == "location" || c == "gpe") return "location";
  return "";
}

struct Text {
  std::string text;
  std::vector<Mention> mentions;
};

// A path that cannot be opened gives an empty set, while a malformed line throws. Each line needs
// both "t" and "e", so a text without labels still carries an empty list.
std::vector<Text> readSet(const std::filesystem::path& path) {
  std::vector<Text> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto j = nlohmann::json::parse(line);
    Text t{j.at("t"), {}};
    for (const auto& e : j.at("e")) {
      // The value must not be empty, because measure reads the byte just before a mention's end.
      const std::string value = e.at(0);
      // Moving on by one byte also finds overlapping occurrences: "ana" in "banana" gives 1 to 4
      // and 3 to 6. Matches inside longer words count too.
      for (std::size_t at = t.text.find(value); at != std::string::npos;
           at = t.text.find(value, at + 1))
        t.mentions.push_back(Mention{at, at + value.size(), e.at(1)});
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::map<std::string, Counts> measure(const std::vector<Text>& set) {
  std::map<std::string, Counts> by;
  for (const auto& t : set) {
    const auto findings = engine::privacy::findSensitive(t.text, {});
    // One flag per byte, set by findings of any category, so neighbouring findings can hide a
    // mention together: 0 to 4 and 5 to 10 cover "Anna Smith", whose space at 4 is not required.
    std::vector<bool> covered(t.text.size(), false);
    for (const auto& f : findings)
      for (std::size_t i = f.start; i < f.end; ++i) covered[i] = true;
    for (const auto& m : t.mentions) {
      bool all = true;
      // An abbreviation's closing full stop ("Ltd.", "A.Ş.") identifies nothing.
      const std::size_t last = t.text[m.end - 1] == '.' ? m.end - 1 : m.end;
      // For "Acme Ltd." at 0 the end is 9 and last is 8, so bytes 0 to 7 are checked and the full
      // stop may stay visible.
      for (std::size_t i = m.start; i < last; ++i)
        if (t.text[i] != ' ' && !covered[i]) all = false;
      ++by[m.kind].mentions;
      if (all) ++by[m.kind].hidden;
      if (!all && std::getenv("TESSALINE_QUALITY_WRONG") != nullptr) {
        std::string parts;  // what found part of it
        for (const auto& f : findings)
          if (f.start < m.end && m.start < f.end)
            parts += " [" + t.text.substr(f.start, f.end - f.start) + " " +
                     std::string(f.detector) + "]";
        std::fprintf(stderr, "  missed %s: %s%s\n", m.kind.c_str(),
                     t.text.substr(m.start, m.end - m.start).c_str(), parts.c_str());
      }
    }
    for (const auto& f : findings) {
      const std::string kind = kindOfCategory(f.category);
      if (kind.empty()) continue;
      ++by[kind].findings;
      bool right = false;
      // Only the overlap is tested, not the kind: an organisation finding on a person's name is
      // right, and is credited to organization. Stopping at the first hit counts a finding once
      // however many mentions it touches.
      for (const auto& m : t.mentions)
        if (f.start < m.end && m.start < f.end) {
          right = true;
          break;
        }
      by[kind].right += right ? 1 : 0;
      // TESSALINE_QUALITY_WRONG=1 lists the findings on no labelled mention.
      if (!right && std::getenv("TESSALINE_QUALITY_WRONG") != nullptr)
        std::fprintf(stderr, "  wrong %s %s (%.2f): %s\n", std::string(f.category).c_str(),
                     std::string(f.detector).c_str(), f.confidence,
                     t.text.substr(f.start, f.end - f.start).c_str());
    }
  }
  return by;
}

// With nothing to divide by, a dash padded to the width of "0.00" shows that there is no figure,
// which differs from a score of zero.
std::string ratio(std::size_t a, std::size_t b) {
  if (b == 0) return "   -";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(a) / static_cast<double>(b));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      std::filesystem::path(TESSALINE_SOURCE_DIR) / "bench" / "recogniser" / "quality";
  const char* languages[] = {"en", "hi", "de", "fr", "es", "pl", "tr"};
  std::map<std::string, std::vector<Text>> sets;
  for (const char* l : languages) sets[l] = readSet(dir / (std::string(l) + ".jsonl"));
  const auto clean = readSet(dir / "clean.jsonl");

  // The rules-alone figures must be taken before the load below, since findSensitive is given no
  // model and the load acts on the shared recogniser.
  std::map<std::string, std::map<std::string, Counts>> before, after;
  for (const auto& [l, set] : sets) before[l] = measure(set);
  // Counts texts with at least one finding, not the findings themselves. It runs once on each side
  // of the load, over the same texts.
  const auto altered = [&] {
    std::size_t n = 0;
    for (const auto& t : clean) {
      const auto found = engine::privacy::findSensitive(t.text, {});
      n += found.empty() ? 0 : 1;
      if (std::getenv("TESSALINE_QUALITY_WRONG") != nullptr)
        for (const auto& f : found)
          std::fprintf(stderr, "  clean text altered: %s %s (%.2f): %s\n",
                       std::string(f.category).c_str(), std::string(f.detector).c_str(),
                       f.confidence, t.text.substr(f.start, f.end - f.start).c_str());
    }
    return n;
  };
  const std::size_t alteredBefore = altered();

  const std::string model = argc > 1 ? argv[1] : engine::testing::recogniserModelDirectory();
  const auto status = engine::recogniser::InstalledRecogniser::shared().load(model);
  if (status.state != engine::recogniser::State::ready) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    return 1;
  }
  for (const auto& [l, set] : sets) after[l] = measure(set);
  const std::size_t alteredAfter = altered();

  std::size_t roundTrips = 0, texts = 0;
  auto& store = engine::privacy::ScanStore::shared();
  for (const auto& [l, set] : sets)
    for (const auto& t : set) {
      // The model is still loaded here, so the round trips test its findings along with the
      // rules'. The scan is closed only after restore, which needs its id.
      const auto result = store.scan(t.text, {}).json();
      const std::string id = result.at("scanId");
      const std::string sanitised = result.at("sanitisedText");
      const std::string restored = store.restore(id, sanitised);
      roundTrips += restored == t.text ? 1 : 0;
      if (restored != t.text && std::getenv("TESSALINE_QUALITY_WRONG") != nullptr)
        std::fprintf(stderr, "  round trip not exact: %s\n    sent: %s\n    back: %s\n",
                     t.text.c_str(), sanitised.c_str(), restored.c_str());
      ++texts;
      store.close(id);
    }

  std::printf(
      "model %s: recall (mentions fully hidden) and precision (name findings on a "
      "labelled mention), rules -> rules and model\n",
      status.model.c_str());
  std::printf("  %-4s %-13s %9s %15s %15s\n", "lang", "kind", "mentions", "recall", "precision");
  // Walks the array rather than the map to keep the listed order, as the map would sort by code.
  for (const char* l : languages)
    for (const char* kind : {"person", "organization", "location"}) {
      // Indexing creates zero counts for a kind that never occurred, which ratio then prints as a
      // dash.
      const Counts& b = before[l][kind];
      const Counts& a = after[l][kind];
      std::printf("  %-4s %-13s %9zu %6s -> %4s %6s -> %4s\n", l, kind, a.mentions,
                  ratio(b.hidden, b.mentions).c_str(), ratio(a.hidden, a.mentions).c_str(),
                  ratio(b.right, b.findings).c_str(), ratio(a.right, a.findings).c_str());
    }
  std::printf("  clean texts altered: %zu -> %zu of %zu; round trips exact: %zu of %zu\n",
              alteredBefore, alteredAfter, clean.size(), roundTrips, texts);
  return 0;
}
