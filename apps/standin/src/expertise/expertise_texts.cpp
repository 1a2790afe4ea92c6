/*
 * Serves the wording, limits and domain lists held in one compiled-in JSON document, and composes
 * from them the brief and the user message a model receives. The document is parsed on first use
 * and kept for the life of the process, so the references handed out stay valid. Lookups by
 * family, place or occupation fall back to a general entry when the value is unknown. The address
 * check works on a domain list passed in by its caller.
 */
#include "expertise/expertise_texts.hpp"

#include <algorithm>
#include <array>
#include <ctime>

#include <nlohmann/json.hpp>

namespace standin {

// Compiled in from the generated file by the build.
extern const char* const kExpertiseTextsJson;

namespace {

using nlohmann::json;

// Parsing inside the function lets constants in other files read their limits before main starts.
// Reading a missing key from a const json is undefined, so keys that come from a caller's data are
// tested with `contains` first; fixed names must exist in the document.
const json& texts() {
  static const json parsed = json::parse(kExpertiseTextsJson);
  return parsed;
}

const std::string& marker(const char* name) {
  return texts()["markers"][name].get_ref<const std::string&>();
}

// Fills the first gap only and does not look at the inserted value again; a text without the gap
// comes back unchanged.
std::string replaced(std::string text, const std::string& gap, const std::string& value) {
  const std::size_t at = text.find(gap);
  if (at != std::string::npos) text.replace(at, gap.size(), value);
  return text;
}

bool blank(const std::optional<std::string>& value) {
  return !value || std::all_of(value->begin(), value->end(), [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

// Unknown and absent places share the key "none", so the tables read with it need such an entry.
std::string placeKey(const std::optional<std::string>& jurisdiction) {
  if (jurisdiction && texts()["placeLabels"].contains(*jurisdiction)) return *jurisdiction;
  return "none";
}

const json& packFor(const std::string& family, const std::optional<std::string>& jurisdiction) {
  const json& packs = texts()["packs"];
  const json& byPlace = packs.contains(family) ? packs[family] : packs["general"];
  return byPlace[placeKey(jurisdiction)];
}

std::string personSection(const BriefFacts& facts) {
  const json& people = texts()["people"];
  // A known occupation id wins over typed words, which are used only when the id is absent or
  // unknown.
  std::string who = "none";
  if (facts.occupationId && people.contains(*facts.occupationId)) {
    who = *facts.occupationId;
  } else if (!blank(facts.occupationText)) {
    who = "typed";
  }
  const json& entry = people[who][placeKey(facts.jurisdiction)];
  // The region wording needs both a region from the person and an entry that has such a text;
  // otherwise the plain wording is used.
  const bool withRegion = !blank(facts.region) && entry["region"].is_string();
  std::string section = entry[withRegion ? "region" : "plain"].get<std::string>();
  if (withRegion) {
    std::string region = *facts.region;
    // Line breaks become spaces, so the region cannot start a new line or section within the
    // brief.
    std::replace(region.begin(), region.end(), '\r', ' ');
    std::replace(region.begin(), region.end(), '\n', ' ');
    section = replaced(section, marker("region"), cutCharacters(region, 60));
  }
  if (who == "typed") {
    std::string typed = *facts.occupationText;
    // Double quotes become single ones, so the typed words bring no double quote of their own into
    // the sentence.
    std::replace(typed.begin(), typed.end(), '"', '\'');
    section = replaced(section, marker("occupationText"), cutCharacters(typed, 120));
  }
  return section;
}

}  // namespace

std::string cutCharacters(const std::string& text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut falls
    // just before a character's first byte. "née" with limit 2 gives "né", which is 3 bytes.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count == limit) return text.substr(0, i);
    ++count;
  }
  return text;
}

const std::string& personaText(bool globalMemory) {
  return texts()["persona"][globalMemory ? "global" : "workspace"].get_ref<const std::string&>();
}

std::string composeBrief(const BriefFacts& facts) {
  const json& pack = packFor(facts.family, facts.jurisdiction);
  std::vector<std::string> sections;
  // The order of the pushes is the order of the brief: grounding with the date, the person, the
  // pack, the intent, search, commands. An unknown intent or command setting adds nothing.
  sections.push_back(
      replaced(texts()["grounding"].get<std::string>(), marker("today"), facts.today));
  sections.push_back(personSection(facts));
  for (const json& section : pack["sections"]) sections.push_back(section.get<std::string>());
  const json& intents = texts()["intents"];
  if (intents.contains(facts.intent)) sections.push_back(intents[facts.intent].get<std::string>());
  sections.push_back(facts.searchAvailable ? pack["search"].get<std::string>()
                                           : texts()["noSearch"].get<std::string>());
  const json& commands = texts()["commands"];
  if (facts.commands && commands.contains(*facts.commands)) {
    sections.push_back(commands[*facts.commands].get<std::string>());
  }
  std::string brief;
  for (const std::string& section : sections) {
    // Skipped before the separator is added, so an empty text leaves no double gap.
    if (section.empty()) continue;
    if (!brief.empty()) brief += "\n\n";
    brief += section;
  }
  return brief;
}

std::string composeUserMessage(const std::string& payload, const std::string& material) {
  // Also true for an empty material, so without passages the payload goes out without the
  // surrounding wording.
  if (std::all_of(material.begin(), material.end(),
                  [](unsigned char c) { return std::isspace(c); })) {
    return payload;
  }
  const std::string& shape = texts()["userMessage"].get_ref<const std::string&>();
  // Filled by position, so a payload that happens to hold the material's gap stays as it is.
  const std::string payloadGap = "⟦payload⟧";
  const std::string materialGap = "⟦material⟧";
  // Only the part before the material's gap is searched for the payload's gap, so the shape must
  // hold both, the payload's first.
  const std::size_t at = shape.find(materialGap);
  std::string head = shape.substr(0, at);
  return replaced(head, payloadGap, payload) + material + shape.substr(at + materialGap.size());
}

std::string todayLine(long long unixSeconds) {
  static const std::array<const char*, 12> kMonths = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  const std::time_t at = static_cast<std::time_t>(unixSeconds);
  std::tm utc{};
  // Gives the date in UTC and writes to a local struct, so threads do not share a result. Months
  // count from 0 and years from 1900: 0 seconds gives "1 January 1970".
  gmtime_r(&at, &utc);
  return std::to_string(utc.tm_mday) + " " + kMonths.at(static_cast<std::size_t>(utc.tm_mon)) +
         " " + std::to_string(utc.tm_year + 1900);
}

std::vector<std::string> searchDomains(const std::string& family,
                                       const std::optional<std::string>& jurisdiction) {
  return packFor(family, jurisdiction)["searchDomains"].get<std::vector<std::string>>();
}

bool allowedAddress(const std::string& url, const std::vector<std::string>& domains) {
  std::string lower = url;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t start;
  if (lower.rfind("https://", 0) == 0) {
    start = 8;
  } else if (lower.rfind("http://", 0) == 0) {
    start = 7;
  } else {
    return false;
  }
  // The authority ends at the first slash, question mark or hash; without one, substr takes the
  // rest of the address.
  std::string authority = lower.substr(start, lower.find_first_of("/?#", start) - start);
  const std::size_t user = authority.rfind('@');
  if (user != std::string::npos) authority.erase(0, user + 1);
  const std::string host = authority.substr(0, authority.find(':'));
  if (host.empty()) return false;
  const auto endsWith = [&host](const std::string& tail) {
    return host.size() >= tail.size() &&
           host.compare(host.size() - tail.size(), tail.size(), tail) == 0;
  };
  for (std::string entry : domains) {
    std::transform(entry.begin(), entry.end(), entry.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (entry.empty()) continue;
    if (entry.front() == '.' ? endsWith(entry) : (host == entry || endsWith("." + entry))) {
      return true;
    }
  }
  return false;
}

// Empty for an absent or unknown place, which firstQuery takes as nothing to add.
std::string placeLabel(const std::optional<std::string>& jurisdiction) {
  const json& labels = texts()["placeLabels"];
  return jurisdiction && labels.contains(*jurisdiction) ? labels[*jurisdiction].get<std::string>()
                                                        : std::string();
}

const std::string& freshnessPattern() {
  return texts()["orchestrator"]["freshness"].get_ref<const std::string&>();
}

std::string sourceTypeLine(const std::string& kind) {
  const json& types = texts()["sourceTypes"];
  return types.contains(kind) ? types[kind].get<std::string>() : std::string();
}

const std::string& orchestratorText(const char* name) {
  return texts()["orchestrator"][name].get_ref<const std::string&>();
}

// Called while file-scope constants are being set up, so it must depend on nothing but texts().
std::size_t orchestratorLimit(const char* name) {
  return texts()["orchestrator"]["limits"][name].get<std::size_t>();
}

const std::string& searchFailedNote() {
  return texts()["orchestrator"]["searchFailedNote"].get_ref<const std::string&>();
}

}  // namespace standin
