// Extractive summaries: sentence splitting and the choice of sentences.
#include "summary/extractive_summary.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

std::vector<std::string> sentencesOf(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& s : splitSentences(text))
    out.emplace_back(text.substr(s.begin, s.end - s.begin));
  return out;
}

TEST(Summary, SplitsSentencesButNotAbbreviationsNumbersOrInitials) {
  EXPECT_EQ(sentencesOf("Dr. Rao met Mr. J. Smith of Acme Ltd. on Monday. The fee rose 3.5% "
                        "(see cl. 4)! Was it agreed? \"Yes.\" Then e.g. a memo followed.\n"
                        "Asked: what next\nAnswered: nothing"),
            (std::vector<std::string>{"Dr. Rao met Mr. J. Smith of Acme Ltd. on Monday.",
                                      "The fee rose 3.5% (see cl. 4)!", "Was it agreed?",
                                      "\"Yes.\"", "Then e.g. a memo followed.", "Asked: what next",
                                      "Answered: nothing"}));
  EXPECT_TRUE(splitSentences(" \n\n  ").empty());
}

TEST(Summary, PicksTheCentralSentencesInTheTextsOwnOrder) {
  const std::string text =
      "Asked: Can the supplier contract with Northwind be ended early?\n"
      "Answered: The weather was pleasant during the visit. "
      "The supplier contract with Northwind can be ended early with ninety days of notice. "
      "Ending the supplier contract early means Northwind keeps the deposit. "
      "Lunch was served at noon.";
  EXPECT_EQ(summarise(text, 2),
            "Asked: Can the supplier contract with Northwind be ended early? The supplier "
            "contract with Northwind can be ended early with ninety days of notice.");
  const std::string three = summarise(text, 3);
  EXPECT_NE(three.find("keeps the deposit."), std::string::npos);
  EXPECT_EQ(three.find("weather"), std::string::npos);
  EXPECT_EQ(three.find("Lunch"), std::string::npos);
  EXPECT_EQ(summarise("One sentence only.", 3), "One sentence only.");
  EXPECT_EQ(summarise("", 3), "");
  EXPECT_EQ(summarise("A. B. C.", 0), "");
}

TEST(Summary, StaysBoundedOnHugeInput) {
  std::string longSentence(100000, 'a');
  const std::string summary = summarise(longSentence, 3);
  EXPECT_LE(summary.size(), kMaxSummarySentenceBytes + 3);
  std::string many;
  for (int i = 0; i < 30000; ++i) many += "Sentence number " + std::to_string(i) + " is here. ";
  EXPECT_EQ(splitSentences(many).size(), kMaxSummarySentences);
  EXPECT_FALSE(summarise(many, 5).empty());
}

}  // namespace
}  // namespace engine
