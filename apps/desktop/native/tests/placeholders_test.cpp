// The placeholder grammar, the filing scan that collects placeholders, and the document tag.
#include "privacy/placeholders.hpp"

#include <gtest/gtest.h>

namespace tessaline {
namespace {

// The refused cases each break one rule: fewer or more than three digits, lower case, a label that
// starts with a digit or underscore, a doubled underscore, or extra text around the brackets.
TEST(PlaceholderGrammar, AcceptsOnlyTheShape) {
  struct Case {
    const char* text;
    bool placeholder;
  };
  const Case cases[] = {
      {"[ORG_001]", true},   {"[PERSON_001]", true}, {"[DATE_OF_BIRTH_012]", true},
      {"[A2_B_999]", true},  {"[X_000]", true},      {"[ORG_01]", false},
      {"[ORG_0001]", false}, {"[org_001]", false},   {"[Org_001]", false},
      {"[1ORG_001]", false}, {"[_ORG_001]", false},  {"[ORG__001]", false},
      {"[ORG_001 ]", false}, {"[ORG-X_001]", false}, {"[_001]", false},
      {"[ORG_00a]", false},  {"[Note]", false},      {"ORG_001", false},
      {"[[ORG_001]", false}, {"[ORG_001]]", false},  {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsePlaceholder(c.text).has_value(), c.placeholder) << c.text;
  }
  auto parts = parsePlaceholder("[DATE_OF_BIRTH_012]");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->label, "DATE_OF_BIRTH");
  EXPECT_EQ(parts->digits, "012");
}

// Two mentions of "[ORG_001]" come back as one entry.
TEST(PlaceholderGrammar, CollectsSortedDistinctPlaceholders) {
  EXPECT_EQ(collectPlaceholders("[ORG_001] and [PERSON_001], again [ORG_001]"),
            (std::vector<std::string>{"[ORG_001]", "[PERSON_001]"}));
  // Doubled brackets still hold the placeholder; a "[" without a "]" ends the scan.
  EXPECT_EQ(collectPlaceholders("[[ORG_001]] [note [B_002] [ID_01] [c_003] [D_004"),
            (std::vector<std::string>{"[B_002]", "[ORG_001]"}));
  EXPECT_TRUE(collectPlaceholders("no brackets [here").empty());
}

// The tag goes between label and digits: "[PERSON_2_007]" splits into "PERSON_2" and "007", which
// shows that a label may itself end in a number.
TEST(PlaceholderGrammar, FiledPlaceholderCarriesTheDocumentTag) {
  // SHA-256("doc-scan-1") begins d9c2c744ee04.
  EXPECT_EQ(documentTag("doc-scan-1"), "d9c2c744ee04");
  EXPECT_EQ(filedPlaceholder(*parsePlaceholder("[PERSON_2_007]"), "d9c2c744ee04"),
            "[PERSON_2_d9c2c744ee04_007]");
}

}  // namespace
}  // namespace tessaline
