// The name lists' word table: flags merge per word, absent words have none, and nothing is lost
// when the table grows.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "privacy/word_table.hpp"

namespace {

using engine::privacy::WordTable;

TEST(PrivacyWordTable, MergesFlagsAndKeepsEveryWordAsItGrows) {
  WordTable table;
  EXPECT_EQ(table.find("Anna"), 0);
  std::deque<std::string> words;  // the table keeps addresses: the words must not move
  for (int i = 0; i < 5000; ++i) words.push_back("w" + std::to_string(i));
  for (const auto& w : words) table.add(w, 1);
  table.add("Bank", 2);
  table.add("Bank", 4);
  table.add("", 8);
  for (const auto& w : words) ASSERT_EQ(table.find(w), 1) << w;
  EXPECT_EQ(table.find("Bank"), 6);
  EXPECT_EQ(table.find("bank"), 0);
  EXPECT_EQ(table.find("Ban"), 0);
  EXPECT_EQ(table.find(""), 8);
  EXPECT_EQ(table.find("w5000"), 0);
  int count = 0;
  table.forEach([&](std::string_view, std::uint8_t) { ++count; });
  EXPECT_EQ(count, 5002);
}

// A word too long for a slot's size field is not kept, rather than kept under a cut length
// that a shorter word could then match.
TEST(PrivacyWordTable, LeavesOutWordsTooLongForASlot) {
  WordTable table;
  const std::string huge(70000, 'a');
  table.add(huge, 1);
  EXPECT_EQ(table.find(huge), 0);
  EXPECT_EQ(table.find(std::string_view(huge).substr(0, 70000 - 65536)), 0);
  int count = 0;
  table.forEach([&](std::string_view, std::uint8_t) { ++count; });
  EXPECT_EQ(count, 0);
}

}  // namespace
