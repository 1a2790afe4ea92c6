// Reading the engine's reply with its result kept as text: the same outcome as reading it into a
// tree, the result's bytes exactly as the engine wrote them, and nothing unsafe let through.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/engine_reply.hpp"

namespace tessaline::testing {
namespace {

// Gives `depth` arrays one inside another, so nested(2) is [[]]. The tests use it to go over, or
// exactly up to, the depth the readers accept.
std::string nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(EngineReplyText, SameOutcomeAsTheTreeReaderWithTheResultAsText) {
  struct Case {
    const char* what;
    std::string line;
    std::optional<std::string> resultText;  // nullopt: no reply for this request
  };
  // Bytes such as \xC3\xA9 are raw UTF-8 and must come through as they are, while \\n is a JSON
  // escape that must stay two characters. In the surrogate case the literal is split before the b,
  // which would otherwise be read as one more hex digit of \xBD.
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
    // Both readers must agree on whether the line is a reply at all, not only on its value.
    ASSERT_EQ(tree.has_value(), text.has_value());
    if (!text) continue;
    EXPECT_TRUE(text->ok);
    EXPECT_EQ(text->resultText, *c.resultText);
    // Matching dump() holds the text to compact form with members in the order they were written:
    // scanId, text, n in the first case.
    EXPECT_EQ(text->resultText, tree->result.dump());
    // The text reader leaves the tree empty, so a caller must use resultText and never result.
    EXPECT_TRUE(text->result.is_null());
  }
}

TEST(EngineReplyText, RefusalsCarryTheEnginesSentence) {
  std::optional<EngineReply> reply = readReplyText(
      R"({"id":3,"ok":false,"error":{"code":"x","message":"That file is damaged."}})", 3);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  // The sentence comes from error.message; the code beside it is not part of it.
  EXPECT_EQ(reply->failureMessage, "That file is damaged.");
}

// Feeds `line` to streamWrittenResult in pieces of `size` bytes, so that piece ends fall on every
// kind of byte (inside strings, between a brace and the newline); nullopt when it is refused.
std::optional<std::string> streamed(const std::string& line, std::size_t size, std::uint64_t id) {
  // The first piece holds at least the whole reply head, however small `size` is: with size 1 it
  // is the head, and single bytes follow. The outer min keeps a line shorter than that from being
  // overrun.
  std::size_t at = std::min(line.size(), std::max(size, writtenReplyHead(id).size()));
  auto more = [&](std::string& piece) {
    if (at >= line.size()) return false;
    piece = line.substr(at, size);
    at += piece.size();
    return true;
  };
  std::string out;
  // Pieces reach the sink before the line's end has been checked, so `out` may already hold part
  // of a result that is then refused. That is why it is returned only when the whole line was
  // sound.
  bool whole = streamWrittenResult(line.substr(0, at), id, more, [&](std::string_view piece) {
    EXPECT_FALSE(piece.empty());
    out.append(piece);
    return true;
  });
  if (!whole) return std::nullopt;
  return out;
}

TEST(EngineReplyStream, PassesTheResultOnInPiecesAndRefusesWhatTheEngineNeverWrites) {
  // Long enough to cross hundreds of piece ends at sizes 1 and 7. At 64 KiB each line fits in the
  // first piece, so `more` has nothing left to give.
  const std::string big(3000, 'x');
  struct Case {
    const char* what;
    std::string line;
    bool whole;
  };
  // The stream is stricter than readReplyText: a member after the result and a lone surrogate are
  // accepted there and refused here. The last brace belongs to the reply, not the result, so it
  // must be held back even when blanks or a line end follow it. For depth, nested(255) inside the
  // reply's own object makes 256 levels and passes; nested(300) does not.
  const Case cases[] = {
      {"as the engine writes it",
       R"({"id":7,"ok":true,"result":{"scanId":"s-1","text":"Ana )" + big +
           "\xC3\xA9\\n\\\"}\",\"r\":[{\"a\":{}},[],1500.0,null,true,\"  }  \"]}}\n",
       true},
      {"a result ending in braces and blanks",
       R"({"id":7,"ok":true,"result":{"a":{"b":[{}]}}} )"
       "\r\n",
       true},
      {"the stream's end in place of a newline", R"({"id":7,"ok":true,"result":")" + big + "\"}",
       true},
      {"cut midway", R"({"id":7,"ok":true,"result":{"text":")" + big, false},
      {"cut before the closing brace", R"({"id":7,"ok":true,"result":")" + big + "\"\n", false},
      {"bad JSON in the middle", R"({"id":7,"ok":true,"result":[")" + big + R"(",,1]})", false},
      {"nested too deep inside the result",
       R"({"id":7,"ok":true,"result":{"a":)" + nested(300) + "}}\n", false},
      {"nested to the limit", R"({"id":7,"ok":true,"result":)" + nested(255) + "}\n", true},
      {"a member after the result", R"({"id":7,"ok":true,"result":")" + big + R"(","more":2})",
       false},
      {"a second value after the reply", R"({"id":7,"ok":true,"result":1} {})", false},
      {"bytes that are not UTF-8",
       R"({"id":7,"ok":true,"result":"a)"
       "\xff"
       R"(b"})",
       false},
      {"a lone surrogate, which the engine never writes",
       R"({"id":7,"ok":true,"result":"a\ud800b"})", false},
      {"another request's reply", R"({"id":8,"ok":true,"result":1})", false},
  };
  for (const Case& c : cases) {
    for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{64 * 1024}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(size));
      std::optional<std::string> text = streamed(c.line, size, 7);
      ASSERT_EQ(text.has_value(), c.whole);
      if (!text) continue;
      // Exactly the bytes of the result the tree reader finds.
      std::optional<EngineReply> tree = readReply(c.line, 7);
      ASSERT_TRUE(tree && tree->ok);
      EXPECT_EQ(*text, tree->result.dump());
    }
  }
}

// A faulty line is left where the fault is (its engine is let go); a sound one is read through.
TEST(EngineReplyStream, ASinkThatStopsStillHasTheWholeLineChecked) {
  const std::string good = R"({"id":3,"ok":true,"result":[1,2,3,4,5,6,7,8,9]})";
  const std::string bad = R"({"id":3,"ok":true,"result":[1,2,3,4,5,6,7,8,9],"x":1})";
  for (const std::string& line : {good, bad}) {
    // The first piece is exactly the head, so the sink cannot have been called before `more` gives
    // its first four bytes.
    std::size_t at = writtenReplyHead(3).size();
    int pieces = 0;
    bool whole = streamWrittenResult(
        line.substr(0, at), 3,
        [&](std::string& piece) {
          if (at >= line.size()) return false;
          piece = line.substr(at, 4);
          at += piece.size();
          // The count is 1 on the first call and 1 < 1 is false, so the sink stops at once. A
          // second call would show up in the count below.
          return true;
        },
        [&](std::string_view) { return ++pieces < 1; });
    EXPECT_EQ(pieces, 1);
    // The sink's stop does not decide the outcome: the return value still tells whether the line
    // was sound.
    EXPECT_EQ(whole, line == good);
    if (whole) {
      // Reading on to the end leaves nothing of this reply for the next request to trip over. The
      // faulty line is not held to this.
      EXPECT_EQ(at, line.size());
    }
  }
}

}  // namespace
}  // namespace tessaline::testing
