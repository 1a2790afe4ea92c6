#include "base/placeholder_forms.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using tessaline::base::findPlaceholders;
using tessaline::base::PlaceholderForm;

// The text with every placeholder found put in braces, so a case reads as what was taken.
std::string marked(const std::string& text, const std::set<std::string, std::less<>>& known) {
  std::string out;
  std::size_t at = 0;
  for (const auto& f :
       findPlaceholders(text, [&](std::string_view p) { return known.count(p) > 0; })) {
    out += text.substr(at, f.begin - at) + "{" + f.placeholder + "}";
    at = f.end;
  }
  return out + text.substr(at);
}

const std::set<std::string, std::less<>> kKnown = {"[PERSON_001]",   "[PERSON_002]",
                                                   "[ORG_001]",      "[ACCOUNT_NUMBER_002]",
                                                   "[PERSON_2_001]", "[EMAIL_3fa2b1c0d4e5_001]"};

struct Case {
  const char* text;
  const char* expected;
};

TEST(PlaceholderForms, FindsTheFormsThatNameOnePlaceholderPlainly) {
  const Case cases[] = {
      {"Dear [PERSON_001],", "Dear {[PERSON_001]},"},
      {"Dear \u27E6PERSON_001\u27E7,", "Dear {[PERSON_001]},"},
      // changed case
      {"Dear [person_001] and [Person_002].", "Dear {[PERSON_001]} and {[PERSON_002]}."},
      // spaces for underscores
      {"[PERSON 001] at [Account Number 002]", "{[PERSON_001]} at {[ACCOUNT_NUMBER_002]}"},
      // lost brackets, one or both
      {"Dear PERSON_001, see [ORG_001 and person_002]",
       "Dear {[PERSON_001]}, see {[ORG_001]} and {[PERSON_002]}"},
      {"a letter to Person 001] today", "a letter to {[PERSON_001]} today"},
      {"\u27E6person 001\u27E7", "{[PERSON_001]}"},
      // labels of several parts, and a filed document's tag in either case
      {"person_2_001 wrote to EMAIL_3FA2B1C0D4E5_001",
       "{[PERSON_2_001]} wrote to {[EMAIL_3fa2b1c0d4e5_001]}"},
      // other scripts around a bare form
      {"PERSON_001को पत्र, «PERSON_002»", "{[PERSON_001]}को पत्र, «{[PERSON_002]}»"},
      // a bracket doubled, as the filing scan reads it
      {"[[ORG_001]]", "[{[ORG_001]}]"},
  };
  for (const Case& c : cases) EXPECT_EQ(marked(c.text, kKnown), c.expected) << c.text;
}

TEST(PlaceholderForms, LeavesWhatCouldMeanSomethingElse) {
  const char* const texts[] = {
      "[PERSON_1] and [PERSON_01] and [PERSON_0001]",  // not three digits
      "[PERSON] signed for [ORG]",                     // no number: which one?
      "person 001 and Person 002",                     // spaced, with no bracket to say so
      "XPERSON_001 my_PERSON_001 PERSON_0012 PERSON_001_2 PERSON_001x",  // inside longer words
      "[LOCATION_001] location_001 [PERSON_003]",  // placeholders the caller does not have
      "[PERSON-001] and Person-002",               // other spellings are not guessed at
  };
  for (const char* text : texts) EXPECT_EQ(marked(text, kKnown), text) << text;
}

TEST(PlaceholderForms, TakesTheKnownPlaceholderWhereALongerRunNamesNone) {
  // "to Person 001]" could be read as [TO_PERSON_001]; only [PERSON_001] is one the caller has.
  EXPECT_EQ(marked("Write to Person 001] soon", kKnown), "Write to {[PERSON_001]} soon");
  // A bracket opened before the first part makes the spaced form count; the next, bare and
  // spaced, does not.
  EXPECT_EQ(marked("[Person 001 and ORG 001", kKnown), "{[PERSON_001]} and ORG 001");
}

TEST(PlaceholderForms, SaysWhichFormWasWritten) {
  const auto found = findPlaceholders("[ORG_001] \u27E6ORG_001\u27E7 org_001 [LOCATION_001]",
                                      [](std::string_view p) { return p == "[ORG_001]"; });
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].form, PlaceholderForm::exact);
  EXPECT_EQ(found[1].form, PlaceholderForm::whiteBrackets);
  EXPECT_EQ(found[2].form, PlaceholderForm::altered);
}

}  // namespace
