// The engine over its pipes: framing, malformed input, and the privacy methods end to end.
#include <gtest/gtest.h>

#include "protocol_engine_process.hpp"

using nlohmann::json;

namespace {

TEST(ProtocolPipes, AnswersEveryLineAndSurvivesGarbage) {
  EngineProcess engine;
  engine.send("this is not json");
  auto reply = json::parse(engine.readLine());
  EXPECT_EQ(reply["ok"], false);
  EXPECT_TRUE(reply["id"].is_null());
  EXPECT_EQ(reply["error"]["message"], "That request line is not valid JSON.");

  engine.send("");       // blank lines need no answer
  engine.send("[1,2]");  // not an object
  EXPECT_EQ(json::parse(engine.readLine())["ok"], false);

  engine.send(R"({"id": 7, "method": "no.such"})");
  reply = json::parse(engine.readLine());
  EXPECT_EQ(reply["id"], 7);
  EXPECT_EQ(reply["error"]["message"], "The local engine has no method named \"no.such\".");

  engine.send(R"({"id": 8, "method": "privacy.scanText", "params": {"text": 42}})");
  reply = json::parse(engine.readLine());
  EXPECT_EQ(reply["error"]["message"], "The parameter \"text\" must be a string.");

  EXPECT_EQ(engine.call("ping", json::object()), (json{{"pong", true}}));
  const auto hw = engine.call("hardware.detect", json::object());
  EXPECT_GT(hw["totalMemoryBytes"].get<std::uint64_t>(), 0u);
  EXPECT_TRUE(hw["hasGpu"].is_boolean());
  const std::string recommended = hw["recommendedMode"];
  EXPECT_TRUE(recommended == "fast" || recommended == "balanced" || recommended == "thorough");

  engine.closeInput();
  EXPECT_EQ(engine.readLine(), "");
  EXPECT_EQ(engine.wait(), 0);
}

TEST(ProtocolPipes, InvalidUtf8AndLoneSurrogatesAreRepairedNotFatal) {
  EngineProcess engine;
  engine.send(std::string(R"({"id": 1, "method": "privacy.scanText", "params": {"text": "bad )") +
              "\xC3\x28\xFF" + R"( byte, mail ann@example.org \ud800 end", "mode": "fast"}})");
  const auto reply = json::parse(engine.readLine());
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  const std::string text = reply["result"]["sanitisedText"];
  EXPECT_EQ(text, "bad \xEF\xBF\xBD(\xEF\xBF\xBD byte, mail [EMAIL_001] \xEF\xBF\xBD end");
}

TEST(ProtocolPipes, DeepNestingIsRefusedWithTheRequestIdAndTheEngineLives) {
  EngineProcess engine;
  const std::size_t depth = 50000;
  const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
  const std::string objects = [&] {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) out += R"({"a":)";
    return out + "1" + std::string(depth, '}');
  }();
  for (const std::string* deep : {&arrays, &objects}) {
    engine.send(R"({"id": 3, "method": "ping", "params": {"a": )" + *deep + "}}");
    const auto reply = json::parse(engine.readLine());
    EXPECT_EQ(reply["id"], 3);
    EXPECT_EQ(reply["error"]["message"],
              "The parameters of \"ping\" are nested more than 256 levels deep.");
    engine.send(*deep);  // no id, no method: refused as any such line is
    EXPECT_EQ(json::parse(engine.readLine())["ok"], false);
  }
  EXPECT_EQ(engine.call("ping", json::object())["pong"], true);
}

TEST(ProtocolPipes, ScanKeepSanitiseRestoreClose) {
  EngineProcess engine;
  const std::string question =
      "Ask ann@example.org and ann@example.org about card 4111 1111 1111 1111 for Project Falcon.";
  const auto scan = engine.call(
      "privacy.scanText",
      {{"text", question}, {"mode", "standard"}, {"protectedTerms", {"project falcon"}}});
  const std::string scanId = scan["scanId"];
  EXPECT_EQ(scan["sanitisedText"],
            "Ask [EMAIL_001] and [EMAIL_001] about card [CREDIT_CARD_001] for [REDACTED_001].");
  EXPECT_EQ(scan["countsByCategory"]["email"], 2);
  EXPECT_EQ(scan["routing"]["mode"], "standard");
  for (const auto& r : scan["redactions"]) {
    EXPECT_EQ(r["disposition"], "autoRedact");
    EXPECT_GT(r["confidence"].get<double>(), 0.5);
  }

  // Verification: a card in clear needs a look; a key in clear is blocked.
  EXPECT_EQ(engine.call("privacy.verifyOutbound", {{"text", scan["sanitisedText"]}})["outcome"],
            "allowed");
  const auto review = engine.call("privacy.verifyOutbound", {{"text", question}});
  EXPECT_EQ(review["outcome"], "needsReview");
  EXPECT_EQ(review["mayTransmit"], true);
  const auto blocked =
      engine.call("privacy.verifyOutbound", {{"text", "use key AKIAIOSFODNN7EXAMPLE"}});
  EXPECT_EQ(blocked["outcome"], "blocked");
  EXPECT_EQ(blocked["mayTransmit"], false);

  engine.call("privacy.keepInClear", {{"scanId", scanId}, {"placeholders", {"[EMAIL_001]"}}});
  EXPECT_EQ(
      engine.call("privacy.sanitise", {{"scanId", scanId}, {"text", question}})["sanitisedText"],
      "Ask ann@example.org and ann@example.org about card [CREDIT_CARD_001] for "
      "[REDACTED_001].");
  EXPECT_EQ(engine.request("privacy.keepInClear",
                           {{"scanId", scanId}, {"placeholders", {"[PERSON_009]"}}})["ok"],
            false);

  const auto restored =
      engine.call("privacy.restore", {{"scanId", scanId},
                                      {"text",
                                       "Card [CREDIT_CARD_001], \xE2\x9F\xA6"
                                       "EMAIL_001\xE2\x9F\xA7, [PERSON_004] kept."}});
  EXPECT_EQ(restored["restoredText"],
            "Card 4111 1111 1111 1111, ann@example.org, [PERSON_004] kept.");

  engine.call("privacy.closeScan", {{"scanId", scanId}});
  const auto gone = engine.request("privacy.restore", {{"scanId", scanId}, {"text", "x"}});
  EXPECT_EQ(gone["ok"], false);
  EXPECT_NE(gone["error"]["message"].get<std::string>().find(scanId), std::string::npos);
}

// Error replies quote what was sent only in part: a reply never carries megabytes of the
// request back.
TEST(ProtocolPipes, ErrorsQuoteAtMostAShortPrefixOfTheInput) {
  EngineProcess engine;
  const std::string huge(10'000'000, 'x');
  const std::string quoted = "\"" + std::string(40, 'x') + "\xE2\x80\xA6\"";
  const struct {
    std::string method;
    json params;
    std::string message;
  } cases[] = {
      {"privacy.restore",
       {{"scanId", huge}, {"text", "x"}},
       "No scan with the id " + quoted + " is open in the local engine. Scan the text again."},
      {"privacy.keepInClear",
       {{"scanId", huge}, {"placeholders", json::array()}},
       "No scan with the id " + quoted + " is open in the local engine. Scan the text again."},
      {huge, json::object(), "The local engine has no method named " + quoted + "."},
  };
  for (const auto& c : cases) {
    const long id = engine.takeId();
    engine.send(json{{"id", id}, {"method", c.method}, {"params", c.params}}.dump());
    const std::string line = engine.readLine();
    EXPECT_LT(line.size(), 400u) << line.substr(0, 200);
    const auto reply = json::parse(line);
    EXPECT_EQ(reply["id"], id);
    EXPECT_EQ(reply["error"]["message"], c.message);
  }
}

// A line longer than the engine reads is answered to its sender (the id it starts with) with
// the limit that was passed, and the engine carries on.
TEST(ProtocolPipes, AnOversizedLineIsAnsweredWithTheLimitItPassed) {
  EngineProcess engine;
  std::string line = R"({"id":41,"method":"privacy.scanText","params":{"text":")";
  line.resize(std::size_t{320} * 1024 * 1024 + 1, 'a');
  engine.send(line);
  const auto reply = json::parse(engine.readLine());
  EXPECT_EQ(reply["id"], 41);
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["error"]["message"],
            "That request is too large for the local engine: one request may be at most 320 MiB. "
            "Send less at a time.");
  EXPECT_EQ(engine.call("ping", json::object())["pong"], true);
}

TEST(ProtocolPipes, OversizedTextIsRefusedAndTheEngineCarriesOn) {
  EngineProcess engine;
  const std::string big(64u * 1024u * 1024u + 1u, 'a');
  const auto reply = engine.request("privacy.scanText", {{"text", big}, {"mode", "fast"}});
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["error"]["message"],
            "The text is larger than 64 MiB. Split it into smaller parts.");
  EXPECT_EQ(engine.call("ping", json::object())["pong"], true);
}

}  // namespace
