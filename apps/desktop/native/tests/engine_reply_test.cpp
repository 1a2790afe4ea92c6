// Reading the engine's reply with its result kept as text: the same outcome as reading it into a
// tree, the result's bytes exactly as the engine wrote them, and nothing unsafe let through.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/engine_reply.hpp"

namespace tessaline::testing {
namespace {

std::string nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(EngineReplyText, SameOutcomeAsTheTreeReaderWithTheResultAsText) {
  struct Case {
    const char* what;
    std::string line;
    std::optional<std::string> resultText;  // nullopt: no reply for this request
  };
  const Case cases[] = {
      {"as the engine writes it",
       "{\"id\":7,\"ok\":true,\"result\":{\"scanId\":\"s-1\",\"text\":\"Ana \xC3\xA9\\n\","
       "\"n\":[1,2.5,null]}}\n",
       "{\"scanId\":\"s-1\",\"text\":\"Ana \xC3\xA9\\n\",\"n\":[1,2.5,null]}"},
      {"a plain result", R"({"id":7,"ok":true,"result":"x"})", R"("x")"},
      {"no result", R"({"id":7,"ok":true})", "null"},
      {"members in another order", R"({"ok":true,"result":[1],"id":7})", "[1]"},
      {"a member after the result", R"({"id":7,"ok":true,"result":1,"more":2})", "1"},
      {"a lone surrogate is repaired", R"({"id":7,"ok":true,"result":"a\ud800b"})",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"another request's reply", R"({"id":8,"ok":true,"result":1})", std::nullopt},
      {"not JSON after the head", R"({"id":7,"ok":true,"result":[1,})", std::nullopt},
      {"nested too deep", R"({"id":7,"ok":true,"result":)" + nested(300) + "}", std::nullopt},
      {"a log line", "engine started", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<EngineReply> tree = readReply(c.line, 7);
    std::optional<EngineReply> text = readReplyText(std::string(c.line), 7);
    ASSERT_EQ(text.has_value(), c.resultText.has_value());
    ASSERT_EQ(tree.has_value(), text.has_value());
    if (!text) continue;
    EXPECT_TRUE(text->ok);
    EXPECT_EQ(text->resultText, *c.resultText);
    EXPECT_EQ(text->resultText, tree->result.dump());
    EXPECT_TRUE(text->result.is_null());
  }
}

TEST(EngineReplyText, RefusalsCarryTheEnginesSentence) {
  std::optional<EngineReply> reply = readReplyText(
      R"({"id":3,"ok":false,"error":{"code":"x","message":"That file is damaged."}})", 3);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->failureMessage, "That file is damaged.");
}

}  // namespace
}  // namespace tessaline::testing
