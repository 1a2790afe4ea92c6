// Strict UTF-8: what counts as well-formed, and how broken text is repaired wherever the break
// falls among plain ASCII (which is checked several bytes at a time).
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <string>

namespace tessaline::base {
namespace {

const std::string kBad = "\xEF\xBF\xBD";

TEST(Utf8, AcceptsWellFormedTextAndRefusesTheRest) {
  for (const std::string good : {"", "plain ascii\n", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x92",
                                 "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF", "\xEE\x80\x80"}) {
    EXPECT_TRUE(isValidUtf8(good)) << good;
  }
  for (const std::string bad : {
           "\xC0\xAF",              // overlong "/"
           "\xC1\xBF",              // overlong
           "\xE0\x80\xAF",          // overlong
           "\xF0\x80\x80\xAF",      // overlong
           "\xED\xA0\x80",          // surrogate
           "\xED\xBF\xBF",          // surrogate
           "\xF4\x90\x80\x80",      // past U+10FFFF
           "\xF8\x88\x80\x80\x80",  // five-byte form
           "\xE2\x82",              // cut short
           "\xE2\x28\xA1",          // bad continuation
           "\x80",                  // lone continuation
           "\xFF",                  // never a lead byte
           "12345678\xC3(",         // past the first eight-byte word
       }) {
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  }
}

TEST(Utf8, RepairsEachBrokenSequenceWithOneReplacement) {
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
      {"\xC0\xAF overlong", kBad + " overlong"},
      {"1234567\xC3\xA9 straddles", "1234567\xC3\xA9 straddles"},
      {"abcdefg\xF0\x9F\x98\x80 emoji", "abcdefg\xF0\x9F\x98\x80 emoji"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(isValidUtf8(row.text), row.text == row.repaired) << row.text;
    EXPECT_EQ(repairUtf8(row.text), row.repaired) << row.text;
    EXPECT_TRUE(isValidUtf8(repairUtf8(row.text))) << row.text;
    std::string storage;
    EXPECT_EQ(validUtf8(row.text, storage), row.repaired) << row.text;
  }
}

TEST(Utf8, AppendsCodePointsAndCountsThem) {
  std::string out;
  for (std::uint32_t cp : {0x41u, 0xE9u, 0x20ACu, 0x1F512u, 0xD800u, 0x110000u}) {
    appendUtf8(out, cp);
  }
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x92" + kBad + kBad);
  EXPECT_EQ(countCodePoints(out), 6u);
  // Read back one by one, the two refused values as U+FFFD; a stray byte reads as U+FFFD too.
  out += "\x80";
  std::vector<std::uint32_t> read;
  for (std::size_t at = 0; at < out.size();) read.push_back(readCodePoint(out, at));
  EXPECT_EQ(read,
            (std::vector<std::uint32_t>{0x41, 0xE9, 0x20AC, 0x1F512, 0xFFFD, 0xFFFD, 0xFFFD}));
}

TEST(Utf8, CountsUtf16UnitsAsAPageDoes) {
  EXPECT_EQ(countUtf16Units(""), 0u);
  EXPECT_EQ(countUtf16Units("ab\xC3\xA9\xF0\x9F\x98\x80z"), 6u);  // the emoji is a pair
  EXPECT_EQ(countUtf16Units("\xEF\xBF\xBD"), 1u);  // U+FFFD, a lone surrogate repaired
}

}  // namespace
}  // namespace tessaline::base
