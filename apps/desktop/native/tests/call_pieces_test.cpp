// A window call's long strings, received in pieces ahead of the call: put whole at the places
// the call names, or the call refused and nothing kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json_depth.hpp"
#include "bridge/call_pieces.hpp"

namespace tessaline::testing {
namespace {

using Outcome = CallPieces::Outcome;

// One call to CallPieces::add, with the fields in the order of its parameters.
struct Piece {
  std::int64_t call;
  // Which of the call's strings the piece belongs to, counted from 0; the same number picks the
  // string's entry in the list of places.
  std::size_t index;
  // The length of the whole string in UTF-16 units, not of this piece, so every piece of one
  // string repeats it.
  std::size_t units;
  // Bytes of UTF-8 that may stop in the middle of a character.
  std::string text;
};

// The pieces are added in turn, then `place` is asked for `call` with `places` and `args`.
struct Case {
  const char* name;
  std::vector<Piece> pieces;
  // The number given to `place`, which in some cases differs from the one the pieces carry.
  std::int64_t call;
  // One path for each string: object keys and array indexes, followed from the top of the
  // arguments.
  Json places;
  Json args;
  Outcome outcome;
  Json placed;  // args afterwards, when placed
};

// "é" is two bytes and one unit; "😀" four bytes and two units (a surrogate pair).
const std::string kLong = "ab\xC3\xA9\xF0\x9F\x98\x80z";
// a, b, é and z count one each and the emoji two, which makes 6 units in 9 bytes.
constexpr std::size_t kLongUnits = 6;

Json j(const char* text) {
  return Json::parse(text);
}

TEST(CallPieces, PutsEachStringWholeAtItsPlaceOrRefusesTheCall) {
  // The nulls wait for a string; the 7 is there for the case where the place already holds a
  // value.
  const Json args = j(R"({"text": null, "items": [1, {"note": null}], "workspaceId": 7})");
  Json both = args;
  both["text"] = kLong;
  both["items"][1]["note"] = "xy";
  const Json twoPlaces = j(R"([["text"], ["items", 1, "note"]])");
  // The first string arrives as 3, 2 and 1 units, which add up to the 6 declared.
  const std::vector<Piece> inOrder = {{4, 0, kLongUnits, "ab\xC3\xA9"},
                                      {4, 0, kLongUnits, "\xF0\x9F\x98\x80"},
                                      {4, 0, kLongUnits, "z"},
                                      {4, 1, 2, "xy"}};
  const std::vector<Case> cases = {
      {"pieces in order, one deep in an array inside an object", inOrder, 4, twoPlaces, args,
       Outcome::placed, both},
      {"a character of four bytes split between pieces is whole again",
       {{4, 0, kLongUnits, "ab\xC3\xA9\xF0\x9F"}, {4, 0, kLongUnits, "\x98\x80z"}, {4, 1, 2, "xy"}},
       4,
       twoPlaces,
       args,
       Outcome::placed,
       both},
      {"the top of the arguments an array",
       {{1, 0, 2, "xy"}},
       1,
       j("[[0]]"),
       j("[null, 3]"),
       Outcome::placed,
       j(R"(["xy", 3])")},
      {"no pieces and no places", {}, 9, Json::array(), args, Outcome::placed, args},
      {"a string cut short",
       {{4, 0, kLongUnits, "ab"}, {4, 1, 2, "xy"}},
       4,
       twoPlaces,
       args,
       Outcome::unreadable,
       {}},
      {"a piece after the string's end",
       {{4, 0, 2, "ab"}, {4, 1, 2, "xy"}, {4, 0, 2, "cd"}},
       4,
       twoPlaces,
       args,
       Outcome::unreadable,
       {}},
      {"a string skipped", {{4, 1, 2, "xy"}}, 4, j(R"([["text"]])"), args, Outcome::unreadable, {}},
      {"another call's strings", inOrder, 5, twoPlaces, args, Outcome::unreadable, {}},
      {"a call of earlier pieces, after a later call's piece",
       {{4, 0, 2, "ab"}, {5, 0, 2, "cd"}},
       4,
       j(R"([["text"]])"),
       args,
       Outcome::unreadable,
       {}},
      {"places but nothing pending", {}, 4, j(R"([["text"]])"), args, Outcome::unreadable, {}},
      {"fewer places than strings", inOrder, 4, j(R"([["text"]])"), args, Outcome::unreadable, {}},
      {"a member that is not there",
       {{4, 0, 2, "ab"}},
       4,
       j(R"([["other"]])"),
       args,
       Outcome::unreadable,
       {}},
      {"an index past the end",
       {{4, 0, 2, "ab"}},
       4,
       j(R"([["items", 2]])"),
       args,
       Outcome::unreadable,
       {}},
      {"a place that holds a value",
       {{4, 0, 2, "ab"}},
       4,
       j(R"([["workspaceId"]])"),
       args,
       Outcome::unreadable,
       {}},
      {"an index into an object", {{4, 0, 2, "ab"}}, 4, j("[[0]]"), args, Outcome::unreadable, {}},
      {"a negative index",
       {{4, 0, 2, "ab"}},
       4,
       j(R"([["items", -1]])"),
       args,
       Outcome::unreadable,
       {}},
      {"one place twice",
       {{4, 0, 2, "ab"}, {4, 1, 2, "cd"}},
       4,
       j(R"([["text"], ["text"]])"),
       args,
       Outcome::unreadable,
       {}},
      {"a place that is no list",
       {{4, 0, 2, "ab"}},
       4,
       j(R"(["text"])"),
       args,
       Outcome::unreadable,
       {}},
      {"places that are no list",
       {{4, 0, 2, "ab"}},
       4,
       j(R"("text")"),
       args,
       Outcome::unreadable,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallPieces pieces;
    // What `add` returns is left aside here: a broken sequence has to show in the outcome of
    // `place`.
    for (const Piece& p : c.pieces) pieces.add(p.call, p.index, p.units, p.text);
    Json given = c.args;
    EXPECT_EQ(pieces.place(c.call, c.places, given), c.outcome);
    // A refusal leaves the arguments as they came, even where an earlier place could be filled:
    // with "text" named twice, "ab" would fit the first time, yet the null must still be there.
    EXPECT_EQ(given, c.outcome == Outcome::placed ? c.placed : c.args);
    // Holds after a refusal as well, and when the pending strings belong to call 4 while call 5 is
    // asked for.
    EXPECT_EQ(pieces.pendingBytes(), 0u);
    // Nothing of this call is left for the next one.
    Json again = c.args;
    // The strings are used up, so the same places now find nothing; with no places there is
    // nothing to miss and the call passes again.
    EXPECT_EQ(pieces.place(c.call, c.places, again),
              c.places.empty() ? Outcome::placed : Outcome::unreadable);
  }
}

TEST(CallPieces, LeavesAStringInsideAMemberNestedTooDeeplyForThatMembersOwnRefusal) {
  // Two objects and four arrays make six levels against a limit of four, so the parser leaves a
  // mark in place of "deep" and keeps the rest of the message.
  Json message = base::parseJson<Json>(R"({"args": {"deep": [[[[null]]]], "text": null}})",
                                       {.maxDepth = 4, .markAtDepth = 2})
                     .value;
  Json args = std::move(message["args"]);
  ASSERT_TRUE(base::isTooDeep(args["deep"]));
  CallPieces pieces;
  pieces.add(3, 0, 2, "ab");
  pieces.add(3, 1, 2, "cd");
  // The first path leads through the mark and cannot be followed. Unlike a missing member, this
  // does not refuse the call: "ab" is passed over and "cd" still reaches its place.
  EXPECT_EQ(pieces.place(3, j(R"([["deep", 0, 0, 0, 0], ["text"]])"), args), Outcome::placed);
  // The mark has to survive, since it is what the later refusal of that member goes by.
  EXPECT_TRUE(base::isTooDeep(args["deep"]));
  EXPECT_EQ(args["text"], "cd");
}

TEST(CallPieces, RefusesACallOverTheMostItMayCarryAndKeepsNothingOfIt) {
  CallPieces pieces(10);
  EXPECT_TRUE(pieces.add(1, 0, 12, "abcdef"));
  // 6 and 6 make 12, over the limit of 10, and the first six are dropped along with these.
  EXPECT_FALSE(pieces.add(1, 0, 12, "ghijkl"));
  EXPECT_EQ(pieces.pendingBytes(), 0u);
  EXPECT_FALSE(pieces.add(1, 0, 12, "m"));  // the rest of a refused call is not kept either
  EXPECT_EQ(pieces.pendingBytes(), 0u);
  Json args = j(R"({"text": null})");
  // The refusal is remembered until `place` asks for the call, so the answer is tooLarge and not
  // the unreadable that missing strings would give.
  EXPECT_EQ(pieces.place(1, j(R"([["text"]])"), args), Outcome::tooLarge);
  EXPECT_EQ(args, j(R"({"text": null})"));
  // The next call starts afresh.
  EXPECT_TRUE(pieces.add(2, 0, 10, "abcdefghij"));
  // Exactly 10 is still allowed. The arguments can be used again because the refused call left the
  // null in them.
  EXPECT_EQ(pieces.place(2, j(R"([["text"]])"), args), Outcome::placed);
  EXPECT_EQ(args, j(R"({"text": "abcdefghij"})"));
}

TEST(CallPieces, DropsWhatIsPendingWhenThePageGoesAway) {
  CallPieces pieces;
  EXPECT_TRUE(pieces.add(1, 0, 2, "ab"));
  EXPECT_EQ(pieces.pendingBytes(), 2u);
  pieces.clear();
  EXPECT_EQ(pieces.pendingBytes(), 0u);
  Json args = j(R"({"text": null})");
  // Both declared units had arrived, so it is the clearing alone that makes the call unreadable.
  EXPECT_EQ(pieces.place(1, j(R"([["text"]])"), args), Outcome::unreadable);
}

}  // namespace
}  // namespace tessaline::testing
