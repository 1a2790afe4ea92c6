// Putting a place's originals back by looking only at the placeholders an answer holds gives
// the same text as applying every entry of the map in turn (longest placeholder first, equal
// lengths in the vault's order, square and white square brackets), whatever the answer holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "privacy/placeholders.hpp"
#include "privacy/scope_values.hpp"

namespace tessaline::testing {
namespace {

// Every entry over the whole text, as restoring has always been done.
std::string everyEntry(std::string text, std::vector<MapEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const MapEntry& a, const MapEntry& b) {
    return a.placeholder.size() > b.placeholder.size();
  });
  for (const MapEntry& e : entries) {
    replaceAll(text, e.placeholder, e.original);
    if (e.placeholder.size() >= 2)
      replaceAll(text, "\u27E6" + e.placeholder.substr(1, e.placeholder.size() - 2) + "\u27E7",
                 e.original);
  }
  return text;
}

MapEntry entry(std::string placeholder, std::string original) {
  return MapEntry{std::move(placeholder), std::move(original), "person"};
}

TEST(ScopeValues, RestoresAsEveryEntryWouldInTrickyCases) {
  const std::vector<MapEntry> map = {
      entry("[ORG_0a1b2c3d4e5f_001]", "Acme [P_001]"),  // an original holding a placeholder
      entry("[P_001]", "Pat"),
      entry("[P_001]", "Second Pat"),  // the same placeholder twice: the first wins
      entry("[Q_001]", "01"),          // puts back a piece of another placeholder
      entry("[R_001]", ""),            // an empty original joins what was around it
      entry("[W_001]", "Wen \u27E6P_001\u27E7"),
      entry("[LONGER_0a1b2c3d4e5f_001]", "Zed [ORG_0a1b2c3d4e5f_001]"),
      entry("x", "never a piece"),  // damaged entries are still applied as before
      entry("", "empty"),
      entry("[a]b]", "inner bracket"),
      entry("[S_\u27E7_001]", "white close inside"),
  };
  const ScopeValues values("g", map);
  for (const std::string& text : {
           std::string("[LONGER_0a1b2c3d4e5f_001] and \u27E6ORG_0a1b2c3d4e5f_001\u27E7"),
           std::string("[ORG_0[Q_001]] [P_00[R_001]1] [[P_001]] [P_001"),
           std::string("[W_001] x [a]b] \u27E6S_\u27E7_001\u27E7 [S_\u27E7_001]"),
           std::string("no placeholders at all, just [brackets] and \u27E6white ones\u27E7"),
           std::string("[UNKNOWN_001] stays; \u27E6P_001\u27E7; ]][[ \u27E6\u27E6"),
           std::string(""),
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(values.restore(text), everyEntry(text, map));
  }
}

TEST(ScopeValues, RestoresAsEveryEntryWouldOnMixedAnswers) {
  // Answers made of placeholders of the map, pieces of them and ordinary words, in random order.
  std::vector<MapEntry> map;
  for (int i = 1; i <= 60; ++i) {
    const std::string n = std::to_string(100 + i).substr(1);
    map.push_back(entry("[PERSON_" + n + "_0" + n + "]", "Person " + n));
    map.push_back(
        entry("[ORG_" + n + "]", i % 7 == 0 ? "Org [PERSON_" + n + "_0" + n + "]" : "Org"));
  }
  map.push_back(entry("[ORG_007]", "a later duplicate"));
  const ScopeValues values("w:ws", map);
  std::mt19937 random(47);
  const std::vector<std::string> bits = {"[",    "]",       "\u27E6", "\u27E7", " the ", "ORG_0",
                                         "_001", "PERSON_", "0",      "1",      "\n"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int k = 0; k < 30; ++k) {
      const MapEntry& e = map[random() % map.size()];
      switch (random() % 4) {
        case 0:
          text += e.placeholder;
          break;
        case 1:
          text += "\u27E6" + e.placeholder.substr(1, e.placeholder.size() - 2) + "\u27E7";
          break;
        default:
          text += bits[random() % bits.size()];
      }
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(values.restore(text), everyEntry(text, map));
  }
}

TEST(ScopeValues, KnownValuesAreTrimmedLongEnoughAndFirstOfEach) {
  const ScopeValues values("g",
                           {entry("[A_001]", "  Meera Iyer "), entry("[B_001]", "Al"),
                            entry("[C_001]", "Meera Iyer"), entry("[D_001]", "\u03A9\u00E9"),
                            entry("[E_001]", "\u03A9\u00E9x"), entry("[F_001]", "meera iyer")});
  const auto known = [](const char* value, const char* placeholder) {
    return Json{{"value", value}, {"placeholder", placeholder}, {"category", "person"}};
  };
  EXPECT_EQ(values.knownValues(),
            (Json{known("Meera Iyer", "[A_001]"), known("\u03A9\u00E9x", "[E_001]"),
                  known("meera iyer", "[F_001]")}));
  EXPECT_NE(ScopeValues("g", {}).version(), values.version());
}

}  // namespace
}  // namespace tessaline::testing
