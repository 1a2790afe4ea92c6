// A large engine result passed on as it arrives: through the engine slot against the scripted
// fake engine, and out of serve mode as a chunked body.
#include <httplib.h>

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/serve_mode.hpp"
#include "engine/engine_error.hpp"
#include "tests/engine_fixture.hpp"

namespace tessaline::engine_testing {
namespace {

using EngineStream = EngineFixture;

// Longer than the first piece the slot reads, so it is streamed rather than read whole.
const std::string kLong(200 * 1024, 'x');

std::string nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST_F(EngineStream, SameOutcomeAsTheTreeReaderAndAFailedStreamLetsTheEngineGo) {
  installBesideExecutable();
  const std::string result = R"({"scanId":"s-1","text":")" + kLong + R"(","r":[{"a":1.5},null]})";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool exit = false;
    // The result's text; empty: refused when the reply is read, before any stream.
    std::string text;
    const char* refusal = nullptr;  // the refusal's words; with no text either: the stream fails
  };
  const Case cases[] = {
      {"as the engine writes it",
       {R"({"id":{ID},"ok":true,"result":)" + result + "}"},
       false,
       result},
      {"after a progress line and a log line",
       {R"({"method":"progress","params":{"requestId":{ID},"done":1,"total":2}})", "log",
        R"({"id":{ID},"ok":true,"result":)" + result + "}"},
       false,
       result},
      {"short", {R"({"id":{ID},"ok":true,"result":[1,"a"]})"}, false, R"([1,"a"])"},
      {"long in another layout",
       {R"({"ok":true,"id":{ID},"result":")" + kLong + R"("})"},
       false,
       '"' + kLong + '"'},
      {"refused",
       {R"({"id":{ID},"ok":false,"error":{"message":"That file is damaged."}})"},
       false,
       "",
       "That file is damaged."},
      {"cut midway", {R"({"id":{ID},"ok":true,"result":{"text":")" + kLong}, true, ""},
      {"bad JSON in the middle",
       {R"({"id":{ID},"ok":true,"result":[")" + kLong + R"(",,1]})"},
       false,
       ""},
      {"nested too deep inside the result",
       {R"({"id":{ID},"ok":true,"result":[")" + kLong + "\"," + nested(300) + "]}"},
       false,
       ""},
      {"a member after the result",
       {R"({"id":{ID},"ok":true,"result":")" + kLong + R"(","more":2})"},
       false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(request("ping")["pong"], true);
    const pid_t pid = enginePid();
    Json params = {{"lines", c.lines}, {"exit", c.exit}};
    std::vector<Json> progress;
    base::TextStream stream;
    try {
      stream = engineRequestStream(state_->engine, "lines", std::move(params),
                                   [&](const Json& p) { progress.push_back(p); });
    } catch (const CommandError& e) {
      ASSERT_NE(c.refusal, nullptr) << e.message;
      EXPECT_EQ(e.message, c.refusal);
      EXPECT_EQ(enginePid(), pid);
      continue;
    }
    ASSERT_EQ(c.refusal, nullptr);
    std::string text;
    std::size_t pieces = 0;
    try {
      stream([&](std::string_view piece) {
        text.append(piece);
        ++pieces;
        return true;
      });
    } catch (const CommandError& e) {
      EXPECT_TRUE(c.text.empty()) << "failed: " << e.message;
      EXPECT_EQ(e.code, "engine_unavailable");
      EXPECT_EQ(e.message, kUnavailable);
      // The engine that wrote it is let go and collected; the next request gets a new one.
      EXPECT_TRUE(reaped(pid));
      EXPECT_FALSE(state_->engine.runningPid().has_value());
      continue;
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(progress.size(), std::string(c.what).starts_with("after a progress") ? 1u : 0u);
    EXPECT_EQ(enginePid(), pid);
  }
  EXPECT_EQ(request("ping")["pong"], true);
}

TEST_F(EngineStream, TheSlotIsHeldUntilTheStreamRunsAndADroppedStreamKeepsTheEngineInStep) {
  installBesideExecutable();
  const std::string line = R"({"id":{ID},"ok":true,"result":")" + kLong + R"("})";
  base::TextStream stream =
      engineRequestStream(state_->engine, "lines", Json{{"lines", Json::array({line})}});
  const pid_t pid = enginePid();
  // Another caller waits for the slot until the stream has been read through.
  auto waiting = std::async(std::launch::async, [&] { return request("ping"); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  stream = nullptr;  // dropped unread
  EXPECT_EQ(waiting.get()["pong"], true);
  EXPECT_EQ(enginePid(), pid);
}

// The body serve mode sends for `value`, read through the chunked provider as httplib runs it;
// nullopt when the provider gives up (httplib then ends the response without its last chunk).
std::optional<std::string> servedBody(CommandValue value, std::string* plainBody = nullptr) {
  httplib::Response res;
  sendJson(res, 200, std::move(value));
  if (!res.content_provider_) {
    if (plainBody != nullptr) *plainBody = res.body;
    return res.body;
  }
  EXPECT_TRUE(res.is_chunked_content_provider_);
  std::string body;
  bool done = false;
  httplib::DataSink sink;
  sink.write = [&](const char* data, std::size_t size) {
    body.append(data, size);
    return true;
  };
  sink.done = [&] { done = true; };
  while (!done) {
    if (!res.content_provider_(body.size(), 0, sink)) return std::nullopt;
  }
  return body;
}

TEST(ServeStream, AStreamedValuesBodyIsTheWholeValueAndABrokenOneIsNeverAWholeBody) {
  const Json value = {{"scanId", "s-1"}, {"text", std::string(100000, 'y')}, {"n", {1, 2.5}}};
  std::string plain;
  ASSERT_EQ(servedBody(CommandValue(value), &plain), value.dump());
  ASSERT_EQ(plain, value.dump());

  const std::string text = value.dump();
  auto inPieces = [text](const base::TextSink& sink) {
    for (std::size_t at = 0; at < text.size(); at += 4096) sink(text.substr(at, 4096));
  };
  EXPECT_EQ(servedBody(CommandValue::streamed(inPieces)), plain);

  auto breaksOff = [text](const base::TextSink& sink) {
    sink(text.substr(0, 5000));
    throw EngineError::unavailable();
  };
  EXPECT_EQ(servedBody(CommandValue::streamed(breaksOff)), std::nullopt);

  // Over a real connection: the whole value arrives chunked, and the broken one as a failed read
  // rather than a body that could be taken for a value.
  httplib::Server server;
  server.Get("/whole", [&](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 200, CommandValue::streamed(inPieces));
  });
  server.Get("/broken", [&](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 200, CommandValue::streamed(breaksOff));
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  httplib::Client client("127.0.0.1", port);
  httplib::Result whole = client.Get("/whole");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, plain);
  httplib::Result broken = client.Get("/broken");
  EXPECT_FALSE(broken);
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace tessaline::engine_testing
