// A scope's known values held by name: a question naming the set is scanned exactly as one
// carrying the values, a set not held (or held at another version) fails the scan rather than
// scanning without it, and a newer version replaces the older.
#include <gtest/gtest.h>

#include "privacy/known_value_sets.hpp"
#include "protocol_engine_process.hpp"

namespace {

using nlohmann::json;

json known(const char* value, const char* placeholder, const char* category) {
  return json{{"value", value}, {"placeholder", placeholder}, {"category", category}};
}

TEST(KnownValueSets, ANamedSetScansAsTheValuesItHolds) {
  EngineProcess engine;
  const json values = {known("Meera Iyer", "[PERSON_662d33148cff_001]", "person"),
                       known("50100234567890", "[BANK_ACCOUNT_662d33148cff_001]", "bankAccount"),
                       known("meera iyer", "[PERSON_662d33148cff_002]", "person"),
                       known("Falcon", "[REDACTED_662d33148cff_001]", "customRule")};
  const json set = {{"name", "w:ws-a"}, {"version", 7}};
  EXPECT_EQ(engine.call("privacy.holdKnownValues", set), (json{{"held", false}}));
  json hold = set;
  hold["knownValues"] = values;
  EXPECT_EQ(engine.call("privacy.holdKnownValues", hold), (json{{"held", true}}));
  EXPECT_EQ(engine.call("privacy.holdKnownValues", set), (json{{"held", true}}));

  for (const char* text :
       {"Did MEERA IYER pay from 50100234567890 for Project Falcon? Ask Rahul Verma.",
        "Nothing known here, only Priya Nair at priya.nair@example.in.", ""}) {
    SCOPED_TRACE(text);
    json inline_ =
        engine.call("privacy.scanText",
                    {{"text", text}, {"protectedTerms", {"Falcon"}}, {"knownValues", values}});
    json named =
        engine.call("privacy.scanText",
                    {{"text", text}, {"protectedTerms", {"Falcon"}}, {"knownValueSet", set}});
    inline_.erase("scanId");
    named.erase("scanId");
    EXPECT_EQ(named, inline_);
  }

  // Another version of the name, or a name never held: no scan at all.
  for (const json& other :
       {json{{"name", "w:ws-a"}, {"version", 8}}, json{{"name", "w:ws-b"}, {"version", 7}}}) {
    const json reply =
        engine.request("privacy.scanText", {{"text", "Meera Iyer"}, {"knownValueSet", other}});
    EXPECT_FALSE(reply.value("ok", true)) << reply.dump();
  }
  hold["version"] = 8;
  hold["knownValues"] = json::array({known("Orion Ltd", "[ORG_662d33148cff_001]", "organization")});
  engine.call("privacy.holdKnownValues", hold);
  EXPECT_EQ(engine.call("privacy.holdKnownValues", set), (json{{"held", false}}));
  const json scan =
      engine.call("privacy.scanText", {{"text", "Orion Ltd and Meera Iyer"},
                                       {"mode", "fast"},
                                       {"knownValueSet", {{"name", "w:ws-a"}, {"version", 8}}}});
  EXPECT_EQ(scan["sanitisedText"], "[ORG_662d33148cff_001] and Meera Iyer");
  EXPECT_FALSE(engine.request("privacy.holdKnownValues", {{"name", "w:ws-a"}}).value("ok", true));
}

TEST(KnownValueSets, KeepsTheMostRecentlyUsedFew) {
  engine::privacy::KnownValueSets sets(2);
  const auto one = std::make_shared<const engine::privacy::KnownValueSet>(
      std::vector{engine::privacy::KnownValue{"Orion Ltd", "[ORG_001]", "organization"}});
  sets.hold("a", 1, one);
  sets.hold("b", 1, nullptr);
  ASSERT_TRUE(sets.find("a", 1));  // "a" is now the most recent
  sets.hold("c", 1, nullptr);
  EXPECT_FALSE(sets.find("b", 1));
  EXPECT_EQ(sets.find("a", 1).value(), one);
  EXPECT_TRUE(sets.find("c", 1).has_value());
  EXPECT_EQ(sets.find("c", 1).value(), nullptr);
}

}  // namespace
