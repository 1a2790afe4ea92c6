// The streaming checker against nlohmann's own reader: the same verdict on every text, whatever
// the size of the pieces it is fed in.
#include "base/json_stream_check.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tessaline::base {
namespace {

// Feeds the text in pieces of pieceSize bytes, the last perhaps shorter, and returns the final
// verdict. pieceSize must not be zero, or the loop would never advance. An empty text is never
// fed, so finish alone judges it.
bool checked(std::string_view text, std::size_t pieceSize, std::size_t maxDepth = kMaxJsonDepth) {
  JsonStreamCheck check(maxDepth);
  for (std::size_t at = 0; at < text.size(); at += pieceSize) {
    if (!check.feed(text.substr(at, pieceSize))) return false;
  }
  return check.finish();
}

void expectSameVerdict(const std::string& text) {
  // accept applies no depth limit of its own, so the two can only be compared on texts nested less
  // deeply than the checker's limit.
  const bool expected = nlohmann::json::accept(text);
  // Size 1 puts a break between all neighbouring bytes, inside escapes, numbers and UTF-8
  // characters too. The last size feeds the text whole, and its + 1 keeps it above zero for the
  // empty text.
  for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{5}, text.size() + 1}) {
    EXPECT_EQ(checked(text, size), expected) << "\"" << text << "\" in pieces of " << size;
  }
}

TEST(JsonStreamCheck, AgreesWithTheLibraryOnATableOfTexts) {
  // A doubled backslash puts a JSON escape in the text, while a single \x puts in a raw byte, so
  // both escaped and UTF-8 forms are covered.
  const char* texts[] = {
      "",
      " ",
      "{}",
      "[]",
      " { } ",
      "[ ]",
      "{\"a\":1}",
      "{\"a\":1,}",
      "{,}",
      "[1,]",
      "[,1]",
      "[1 2]",
      "{\"a\" 1}",
      "{\"a\":}",
      "{1:2}",
      "{\"a\":1 \"b\":2}",
      "[[[]]]",
      "[[[]]",
      "[]]",
      "{]",
      "[}",
      "{\"a\":[1,{\"b\":null}],\"c\":\"d\"}",
      "0",
      "-0",
      "01",
      "-",
      "1.",
      ".5",
      "1.5",
      "1e5",
      "1E+5",
      "1e-5",
      "1e",
      "1e+",
      "-1.25e-3",
      "1.5e3.2",
      "00",
      "2.",
      "true",
      "false",
      "null",
      "tru",
      "nul",
      "truex",
      "True",
      "nan",
      "\"\"",
      "\"abc\"",
      "\"abc",
      "\"a\\\"b\"",
      "\"\\\\\"",
      "\"\\/\"",
      "\"\\b\\f\\n\\r\\t\"",
      "\"\\x\"",
      "\"\\u00e9\"",
      "\"\\u00E9\"",
      "\"\\u00g9\"",
      "\"\\u12\"",
      "\"\\ud83d\\ude00\"",
      "\"\\ud83d\"",
      "\"\\ude00\"",
      "\"\\ud83dx\"",
      "\"\\ud83d\\n\"",
      "\"\\ud83d\\u0041\"",
      "\"a\tb\"",
      "\"a\nb\"",
      "\"\x7f\"",
      "\"\xc3\xa9\"",
      "\"\xc3\"",
      "\"\xc3\x28\"",
      "\"\xc0\xaf\"",
      "\"\xe0\x80\xaf\"",
      "\"\xe0\xa0\x80\"",
      "\"\xed\xa0\x80\"",
      "\"\xed\x9f\xbf\"",
      "\"\xf0\x9f\x98\x80\"",
      "\"\xf0\x8f\xbf\xbf\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xf5\x80\x80\x80\"",
      "\"\xff\"",
      "{\"\xc3\xa9\":1}",
      "[1] [2]",
      "{} x",
      "[\"a\",true,false,null,-1,2.5e10]",
      "{\"a\":{\"b\":{\"c\":[]}}}",

  };
  for (const char* text : texts) expectSameVerdict(text);
  // The one difference: a byte-order mark before the text, which the library passes over.
  EXPECT_FALSE(checked("\xef\xbb\xbf{}", 1));
}

TEST(JsonStreamCheck, AgreesWithTheLibraryOnRandomTexts) {
  // Short texts from JSON's own alphabet, many of them almost right.
  const std::string alphabet = "{}[]:,\" \\u0123456789-+.eEtrufalsn\xc3\xa9\x80";
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(20);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Lengths run from 0 to 11, so the empty text comes up too. The alphabet has no "d", so no
    // surrogate escape can arise here; the table above covers those.
    const int length = static_cast<int>(random() % 12);
    for (int j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
    expectSameVerdict(text);
  }
}

TEST(JsonStreamCheck, RefusesNestingDeeperThanTheLimitAndCountsTopLevelMembers) {
  EXPECT_TRUE(checked(std::string(3, '[') + std::string(3, ']'), 1, 3));
  EXPECT_FALSE(checked(std::string(4, '[') + std::string(4, ']'), 1, 3));
  // The fourth opening brace breaks the limit of 3, although the innermost object is empty.
  EXPECT_FALSE(checked("{\"a\":{\"b\":{\"c\":{}}}}", 7, 3));
  // 512 brackets in pieces of 64 make eight calls, so the depth has to carry over from one to the
  // next.
  EXPECT_TRUE(checked(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), 64));

  JsonStreamCheck check;
  // The text stops right after the key "more"; feed still answers true because a colon and a value
  // could follow.
  EXPECT_TRUE(check.feed(R"({"id":1,"ok":true,"result":{"a":1,"b":[{"c":2}]},"more")"));
  // The four are id, ok, result and more, the last counted without its value. The keys a, b and c
  // lie deeper and do not count.
  EXPECT_EQ(check.topLevelMembers(), 4u);
}

}  // namespace
}  // namespace tessaline::base
