// Repairing texts that are not valid UTF-8: every broken sequence becomes one U+FFFD, wherever it
// falls among plain ASCII (which is checked several bytes at a time).
#include <gtest/gtest.h>

#include <string>

#include "privacy/scanner.hpp"

namespace {

using engine::privacy::isValidUtf8;
using engine::privacy::repairUtf8;
using engine::privacy::validUtf8;

const std::string kBad = "\xEF\xBF\xBD";

TEST(PrivacyUtf8, RepairsBrokenSequencesWhereverTheyFall) {
  struct Row {
    std::string text;
    std::string repaired;
  };
  const Row rows[] = {
      {"plain ascii text of some length", "plain ascii text of some length"},
      {"1234567\xC3", "1234567" + kBad},
      {"12345678\xC3(", "12345678" + kBad + "("},
      {"123456789\xFF"
       "abcdefgh",
       "123456789" + kBad + "abcdefgh"},
      {"abcdefghijklmno\xE2\x82", "abcdefghijklmno" + kBad},
      {"\xED\xA0\x80 surrogate", kBad + " surrogate"},
      {"1234567\xC3\xA9 straddles", "1234567\xC3\xA9 straddles"},
      {"abcdefg\xF0\x9F\x98\x80 emoji", "abcdefg\xF0\x9F\x98\x80 emoji"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(isValidUtf8(row.text), row.text == row.repaired) << row.text;
    EXPECT_EQ(repairUtf8(row.text), row.repaired) << row.text;
    std::string storage;
    EXPECT_EQ(validUtf8(row.text, storage), row.repaired) << row.text;
  }
}

}  // namespace
