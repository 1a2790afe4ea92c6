// Replies written in pieces: the text is byte for byte what the reply tree would serialise to.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "privacy/scan_store.hpp"
#include "protocol/dispatcher.hpp"
#include "protocol/json_out.hpp"

using engine::Json;
using engine::JsonOut;
using engine::Result;
using engine::serialiseReply;
using engine::privacy::Mode;
using engine::privacy::ScanOptions;
using engine::privacy::ScanStore;

namespace {

// Everything written, and the number of pieces it came in.
struct Written {
  std::string text;
  int pieces = 0;
};

template <typename F>
Written write(F&& body) {
  Written w;
  JsonOut out([&](std::string_view piece) {
    w.text.append(piece);
    ++w.pieces;
  });
  body(out);
  out.flush();
  return w;
}

TEST(JsonOut, StringsAreEscapedAsTheReplyTreeEscapesThem) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  std::string longText;
  while (longText.size() < 300 * 1024)
    longText += "Line \"quoted\" \\ tab\there, caf\xC3\xA9 \xE2\x9F\xA6X\xE2\x9F\xA7\n";
  std::vector<std::string> cases = {
      "",
      "plain",
      controls,
      "\" \\ / \x7F",
      "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE0\xA4\xA8",
      "broken \xFF bytes \xC3",      // invalid UTF-8 is replaced as the tree replaces it
      std::string(200 * 1024, 'a'),  // one run longer than a piece
      longText,
  };
  // Plain text is copied eight bytes at a time: a byte to escape (or one just outside the
  // escaped set) at every offset of such a run, and runs ending in a partial word.
  for (const char c : {'"', '\\', '\x1F', '\n', '\0', ' ', '!', '#', '[', ']', '\x7F'})
    for (std::size_t at = 0; at < 18; ++at) {
      std::string s(18, 'a');
      s[at] = c;
      cases.push_back(s);
      cases.push_back(s.substr(0, at + 1));
    }
  for (const auto& s : cases) {
    const Written w = write([&](JsonOut& out) { out.string(s); });
    EXPECT_EQ(w.text, serialiseReply(Json(s))) << s.substr(0, 40);
  }
  EXPECT_GT(write([&](JsonOut& out) { out.string(longText); }).pieces, 3);
}

TEST(JsonOut, AScanResultIsWrittenAsItsTreeWouldBe) {
  ScanStore store;
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "Priya called about PAN ABCPE1234F; write to priya" + std::to_string(i) +
            "@example.org about Falcon.\n";
  const Json first = store.scan(text, ScanOptions{Mode::highSecurity, {}});
  const std::string id = first["scanId"];
  std::string autoRedacted;
  for (const auto& r : first["redactions"])
    if (r["disposition"] == "autoRedact") autoRedacted = r["placeholder"];
  store.keepInClear(id, {autoRedacted});
  // After a keep-in-clear decision and with new hidden words: every kind of disposition.
  const Result again = store.rescan(id, ScanOptions{Mode::highSecurity, {"falcon"}});
  ASSERT_TRUE(again.isWritten());
  const Written w = write([&](JsonOut& out) { again.write(out); });
  const Json tree = Json::parse(w.text);
  EXPECT_EQ(w.text, serialiseReply(tree));
  EXPECT_GT(w.pieces, 3);
  std::set<std::string> dispositions;
  for (const auto& r : tree["redactions"]) dispositions.insert(r["disposition"]);
  EXPECT_EQ(dispositions, (std::set<std::string>{"autoRedact", "keepInClear", "needsReview"}));
  EXPECT_FALSE(tree["needsReview"].empty());
  EXPECT_EQ(tree["countsByCategory"]["customRule"], 3000);
}

TEST(JsonOut, TheDispatcherWritesAWrittenResultInsideTheUsualReply) {
  const engine::Dispatcher dispatcher(engine::MethodTable{
      {"echo", [](const Json& p) {
         return Result::written([text = p.at("text").get<std::string>()](JsonOut& out) {
           out.raw("{\"text\":");
           out.string(text);
           out.raw("}");
         });
       }}});
  const std::string text(100 * 1024, 'x');
  const Json request = {{"id", 7}, {"method", "echo"}, {"params", {{"text", text}}}};
  const std::string reply = dispatcher.handle(request.dump());
  const Json expected = {{"id", 7}, {"ok", true}, {"result", {{"text", text}}}};
  EXPECT_EQ(reply, serialiseReply(expected));
}

}  // namespace
