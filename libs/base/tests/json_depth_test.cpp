/*
 * Tests the depth-limited JSON reader on ordinary texts, broken texts, deep nesting and lone
 * surrogate escapes. The helpers build texts of an exact depth, so the limit can be tested on both
 * sides. Most cases use the ordered JSON type; a few also run the plain one, as each is a separate
 * instantiation of the same template.
 */
#include "base/json_depth.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessaline::base {
namespace {

using Json = nlohmann::ordered_json;

// nested(2) gives "[[]]". Passing a blank as `close` leaves every bracket open.
std::string nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

// nestedObjects(2) gives {"a":{"a":1}}; the number inside adds no level.
std::string nestedObjects(std::size_t depth) {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += "{\"a\":";
  out += "1";
  out += std::string(depth, '}');
  return out;
}

TEST(JsonDepth, ReadsOrdinaryTextAndKeepsMemberOrder) {
  const auto parsed = parseJson<Json>(R"( {"z":1,"a":[true,null,"x",-2,3.5],"m":{}} )");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value.dump(), R"({"z":1,"a":[true,null,"x",-2,3.5],"m":{}})");
  EXPECT_EQ(parseJson<nlohmann::json>("[1,[2]]").value, nlohmann::json::parse("[1,[2]]"));
}

TEST(JsonDepth, RefusesWhatIsNotOneJsonText) {
  for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "1 2", "nul", "\"\\x\""}) {
    SCOPED_TRACE(text);
    const auto parsed = parseJson<Json>(text);
    EXPECT_EQ(parsed.problem, JsonProblem::notJson);
    EXPECT_TRUE(parsed.value.is_discarded());
  }
}

TEST(JsonDepth, AcceptsTheLimitAndRefusesOneLevelMore) {
  EXPECT_TRUE(parseJson<Json>(nested(kMaxJsonDepth)).ok());
  EXPECT_TRUE(parseJson<Json>(nestedObjects(kMaxJsonDepth)).ok());
  EXPECT_EQ(parseJson<Json>(nested(kMaxJsonDepth + 1)).problem, JsonProblem::tooDeep);
  EXPECT_EQ(parseJson<Json>(nestedObjects(kMaxJsonDepth + 1)).problem, JsonProblem::tooDeep);
}

TEST(JsonDepth, HostileNestingIsRefusedWithoutExhaustingTheStack) {
  // The third text never closes its brackets, yet the answer is tooDeep rather than notJson,
  // because the builder stops the parse at the first bracket past the limit.
  for (const std::string& text :
       {nested(100000), nestedObjects(100000), nested(100000, '[', ' ')}) {
    EXPECT_EQ(parseJson<Json>(text).problem, JsonProblem::tooDeep);
    EXPECT_EQ(parseJson<nlohmann::json>(text).problem, JsonProblem::tooDeep);
  }
}

TEST(JsonDepth, MarksTheMemberThatHoldsTheDeepValueAndKeepsTheRest) {
  const std::string text =
      R"({"method":"ping","params":{"a":)" + nested(50000) + R"(},"after":[1,{"b":2}]})";
  // Depth 1 is the "params" object itself, so all of it becomes the marker once it closes, while
  // its siblings "method" and "after" are kept.
  const auto parsed = parseJson<Json>(text, {.markAtDepth = 1});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value["method"], "ping");
  EXPECT_TRUE(isTooDeep(parsed.value["params"]));
  EXPECT_EQ(parsed.value["after"].dump(), R"([1,{"b":2}])");

  // Marking one level down (a call wrapped in an envelope) names the argument, not the envelope.
  const auto wrapped = parseJson<Json>(R"({"cmd":"x","args":{"ok":[1],"bad":)" + nested(300) + "}}",
                                       {.markAtDepth = 2});
  ASSERT_TRUE(wrapped.ok());
  EXPECT_EQ(wrapped.value["args"]["ok"].dump(), "[1]");
  EXPECT_TRUE(isTooDeep(wrapped.value["args"]["bad"]));

  // Members of a top-level array are marked too; nesting above the marked depth refuses all.
  const auto list = parseJson<Json>(nested(300), {.markAtDepth = 1});
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(isTooDeep(list.value[0]));
  // With maxDepth 0 the outermost array is already too deep, and no container is open at the
  // marked depth to be replaced, so the whole text is refused.
  EXPECT_EQ(parseJson<Json>("[1]", {.maxDepth = 0, .markAtDepth = 1}).problem,
            JsonProblem::tooDeep);
  // Being binary is not enough: without the marker's subtype an empty binary value does not count.
  EXPECT_FALSE(isTooDeep(Json::binary({})));
}

TEST(JsonDepth, RepairsLoneSurrogateEscapesAndKeepsPairs) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // In the third case neither escape is a low half, so each is replaced on its own.
  for (const Case& c : {
           // The expected text is split in two because a "b" straight after \xBD would be read as
           // another hex digit.
           Case{R"("a\ud800b")",
                "a\xEF\xBF\xBD"
                "b"},
           Case{R"("\udc00")", "\xEF\xBF\xBD"},
           Case{R"("\ud800\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
           Case{R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
           Case{R"("\\ud800")", "\\ud800"},  // an escaped backslash, not an escape
           Case{R"("\"\ud800")", "\"\xEF\xBF\xBD"},
       }) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseJson<Json>(c.text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value.get<std::string>(), c.expected);
  }
  // A proper pair makes the function scan and copy the text, but with nothing replaced it still
  // returns nothing.
  EXPECT_FALSE(repairLoneSurrogateEscapes(R"({"a":"\ud83d\ude00 plain"})"));
}

}  // namespace
}  // namespace tessaline::base
