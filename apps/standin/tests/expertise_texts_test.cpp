// The stand-in's briefs against the briefs the expertise package composed for the same facts,
// and the search allowlist's reading of addresses.
#include "expertise/expertise_texts.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace standin {
// A const object at namespace scope has internal linkage by default; extern makes this name refer
// to the definition in another translation unit.
extern const char* const kExpertiseTextsJson;
}

namespace {

// Null, or any other value that is not a string, becomes nullopt, whereas an empty string stays a
// present, empty value.
std::optional<std::string> optionalText(const nlohmann::json& value) {
  return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

TEST(ExpertiseTexts, ComposesTheBriefTheDesktopComposesForTheSameFacts) {
  const nlohmann::json texts = nlohmann::json::parse(standin::kExpertiseTextsJson);
  // Without this check an empty sample list would let the loop pass having compared nothing.
  ASSERT_FALSE(texts["samples"].empty());
  for (const nlohmann::json& sample : texts["samples"]) {
    // Indexing a const object by a missing key is undefined, so every sample must hold all the
    // keys read below, with null for an absent fact.
    const nlohmann::json& given = sample["facts"];
    standin::BriefFacts facts;
    facts.family = given["family"];
    facts.jurisdiction = optionalText(given["jurisdiction"]);
    facts.occupationId = optionalText(given["occupationId"]);
    facts.occupationText = optionalText(given["occupationText"]);
    facts.region = optionalText(given["region"]);
    facts.intent = given["intent"];
    facts.searchAvailable = given["searchAvailable"];
    facts.commands = optionalText(given["commands"]);
    facts.today = given["today"];
    EXPECT_EQ(standin::composeBrief(facts), sample["brief"].get<std::string>()) << given.dump();
  }
}

TEST(ExpertiseTexts, PutsThePersonaFirstAndTheMaterialAfterThePayload) {
  // Calling rfind with position 0 and comparing to 0 tests whether the text starts with the given
  // prefix.
  EXPECT_EQ(standin::personaText(false).rfind("You are Tessaline AI, a private assistant", 0), 0u);
  EXPECT_EQ(standin::personaText(true).rfind(
                standin::personaText(false) + "\nThis conversation is using Global memory", 0),
            0u);
  // Material made only of blanks counts as none, so the question comes back without a heading.
  EXPECT_EQ(standin::composeUserMessage("Question?", "  "), "Question?");
  const std::string message = standin::composeUserMessage("Q ⟦material⟧", "[S1] Source");
  EXPECT_EQ(message.rfind("Q ⟦material⟧\n\n# REFERENCE MATERIAL\n", 0), 0u);
  // The material is 11 characters long, so this checks that nothing follows it.
  EXPECT_EQ(message.substr(message.size() - 11), "[S1] Source");
  // This moment is 23:00 UTC, so formatting it in a zone an hour or more ahead would give the next
  // day.
  EXPECT_EQ(standin::todayLine(1796857200), "9 December 2026");
}

TEST(ExpertiseTexts, AdmitsOnlyAddressesOnTheAllowlist) {
  const std::vector<std::string> domains = {"indiacode.nic.in", ".gov.in"};
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"https://indiacode.nic.in/act", true},
           {"https://www.indiacode.nic.in/act", true},
           {"HTTP://INDIACODE.NIC.IN", true},
           {"https://egazette.gov.in/x", true},
           {"https://indiacode.nic.in.evil.com/", false},
           {"https://evil.com/?u=https://indiacode.nic.in", false},
           {"https://indiacode.nic.in@evil.com/", false},
           {"https://evil.com#indiacode.nic.in", false},
           {"https://notindiacode.nic.in/", false},
           {"ftp://indiacode.nic.in/", false},
           {"indiacode.nic.in", false},
       }) {
    EXPECT_EQ(standin::allowedAddress(c.url, domains), c.allowed) << c.url;
  }
  EXPECT_FALSE(standin::searchDomains("legal", std::string("IN")).empty());
}

}  // namespace
