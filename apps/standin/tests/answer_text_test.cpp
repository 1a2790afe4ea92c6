// The question, its key words and intent, and the offline answer written from them.
#include <gtest/gtest.h>

#include "answer/offline_answerer.hpp"
#include "knowledge/question_text.hpp"

namespace standin {
namespace {

// With two task headings only the text after the last one counts, so "old" is ignored. Text
// without a heading is taken whole, and both forms are trimmed.
TEST(QuestionText, TheQuestionFollowsTheLastTaskHeading) {
  EXPECT_EQ(extractQuestion("# DOCUMENTS\nx\n# CURRENT TASK\nold\n# CURRENT TASK\n  new one \n"),
            "new one");
  EXPECT_EQ(extractQuestion("  plain question  "), "plain question");
}

// "of" and "the" are dropped, but "73" stays although it is short. Terms come back in lower case,
// in order of appearance and without repeats, so "rupees, rupees" gives one entry. Both bracket
// styles are removed whole, which can leave an empty list.
TEST(QuestionText, KeyTermsSkipStopWordsShortWordsAndLabels) {
  EXPECT_EQ(keyTerms("Section 73 of the CGST Act"),
            (std::vector<std::string>{"section", "73", "cgst", "act"}));
  EXPECT_EQ(keyTerms("[PERSON_001] and [[CLIENT NAME]] owe 138a rupees, rupees"),
            (std::vector<std::string>{"owe", "138a", "rupees"}));
  EXPECT_TRUE(keyTerms("[PERSON_001] [[FIELD]]").empty());
}

// Each question gets a single intent even where its words could suit several. "What is section
// 138" must be research, for example, and not an explanation.
TEST(QuestionText, IntentFollowsTheRulesInOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Please draft a bail application for my client", "draft"},
      {"Can you review this lease?", "review"},
      {"How much stamp duty applies to a sale deed?", "calculate"},
      {"What is section 138 of the NI Act?", "research"},
      {"Why do courts grant bail?", "explain"},
      {"Hello there", "general"},
  };
  for (const auto& [question, intent] : cases) EXPECT_EQ(routeIntent(question), intent) << question;
}

TEST(OfflineAnswer, QuotesTheMostRelevantSentencesWithPlaceholdersIntact) {
  CompletionRequest request;
  // The message contains two traps: a placeholder in the instructions and a long line inside a
  // code fence. Neither may turn up in the answer, since only prose from the documents is to be
  // quoted.
  request.messages.push_back(
      {"user",
       "# SYSTEM INSTRUCTIONS\nReplace names like [PERSON_999] never.\n"
       "# DOCUMENTS\n## lease.pdf\nThe tenant [PERSON_001] pays rent to [ORG_002]. The deposit "
       "is [AMOUNT_003]. The deposit is returned within 30 days of the end of the tenancy.\n"
       "```\ncode fence line that is long enough to count\n```\n"
       "# CURRENT TASK\nWhen is the deposit of [PERSON_001] returned?"});
  ModelCall call;
  // The call holds a pointer to the request, so the request must outlive it.
  call.request = &request;
  call.question = extractQuestion(request.payload());
  call.passages.push_back(
      {"S1",
       {"k1", "Deposits", std::string("Deposit Rule 4"), std::nullopt,
        "A deposit must be returned promptly. More text.", "primary", "general", std::nullopt}});
  OfflineAnswerer answerer;
  std::string streamed;
  const ModelReply reply =
      answerer.answer(call, [&](const std::string& piece) { streamed += piece; });
  // The pieces handed to the callback must add up to the returned text.
  EXPECT_EQ(streamed, reply.text);
  EXPECT_NE(reply.text.find("When is the deposit of [PERSON_001] returned?"), std::string::npos);
  // This sentence matches both "deposit" and "returned" from the question. The amount sentence
  // matches only "deposit" and is still quoted.
  EXPECT_NE(reply.text.find("- The deposit is returned within 30 days of the end of the tenancy."),
            std::string::npos);
  EXPECT_NE(reply.text.find("- The deposit is [AMOUNT_003]."), std::string::npos);
  EXPECT_EQ(reply.text.find("[PERSON_999]"), std::string::npos);
  EXPECT_EQ(reply.text.find("code fence"), std::string::npos);
  // Only the first sentence of the passage is used, with its citation before it and its label
  // after it; "More text." is not part of the expected line.
  EXPECT_NE(reply.text.find("(Deposit Rule 4): A deposit must be returned promptly. [S1]"),
            std::string::npos);
  EXPECT_GT(reply.costMicros, 0);
}

TEST(OfflineAnswer, SaysSoWhenThereIsNothingToDrawOn) {
  CompletionRequest request;
  request.messages.push_back({"user", "Hello"});
  ModelCall call;
  call.request = &request;
  call.question = "Hello";
  // There are no documents and no passages here, so the text has to admit that instead of
  // inventing an answer.
  const std::string text = offlineAnswerText(call);
  EXPECT_NE(text.find("no answer can be given offline"), std::string::npos);
}

TEST(OfflineAnswer, CostIsIntegerMicrosAndNeverZero) {
  // Zero tokens still cost 1, the lowest charge, so an answer is never free. A thousand tokens
  // each way cost 750.
  EXPECT_EQ(estimateCostMicros(0, 0), 1);
  EXPECT_EQ(estimateCostMicros(1000, 1000), 750);
  EXPECT_EQ(estimateCostMicros(1, 0), 1);
}

}  // namespace
}  // namespace standin
