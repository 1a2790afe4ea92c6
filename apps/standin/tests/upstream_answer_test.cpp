// Forwarding managed answers to an OpenAI-compatible endpoint, here a fake one on loopback.
#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "sse_client.hpp"
#include "standin_fixture.hpp"

namespace standin::testing {
namespace {

class UpstreamAnswer : public StandinFixture {
 protected:
  void SetUp() override {
    StandinFixture::SetUp();
    upstream_.Post("/v1/chat/completions", [this](const httplib::Request& req,
                                                  httplib::Response& res) {
      // Stays empty when no script is left, which selects the fixed stream below; an empty
      // scripted text would still count as a script.
      std::optional<std::string> scripted;
      {
        // Held just for recording and taking the next script, and released before the reply is
        // built.
        std::lock_guard lock(mutex_);
        seenBody_ = nlohmann::json::parse(req.body, nullptr, false);
        seenBodies_.push_back(seenBody_);
        seenAuthorization_ = req.get_header_value("Authorization");
        if (!scripted_.empty()) {
          scripted = scripted_.front();
          scripted_.pop_front();
        }
      }
      // Tested after the recording, so a request that is made to fail still shows up in
      // seenBodies_.
      if (fail_) {
        res.status = 500;
        res.set_content("{\"error\": {\"message\": \"down\"}}", "application/json");
        return;
      }
      if (scripted) {
        // One reply of a script: the whole text in one piece.
        const nlohmann::json chunk = {
            {"model", "fake-model"},
            {"choices", {{{"delta", {{"content", *scripted}}}, {"finish_reason", "stop"}}}}};
        res.set_content("data: " + chunk.dump() + "\n\ndata: [DONE]\n\n", "text/event-stream");
        return;
      }
      // The answer comes in two content frames, then a usage frame with no choices, then the end
      // marker. The relay therefore has to join text, cope with an empty choices list and take the
      // token counts from a late frame.
      res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
        const std::vector<std::string> chunks = {
            R"({"model":"fake-model","choices":[{"delta":{"role":"assistant","content":"Notice goes to [PERSON_001]"}}]})",
            R"({"model":"fake-model","choices":[{"delta":{"content":" within 60 days [S1]."},"finish_reason":"stop"}]})",
            R"({"model":"fake-model","choices":[],"usage":{"prompt_tokens":1000,"completion_tokens":1000}})",
            "[DONE]"};
        for (const std::string& chunk : chunks) {
          const std::string frame = "data: " + chunk + "\n\n";
          sink.write(frame.data(), frame.size());
        }
        // Marks the end of the body; without it httplib would call the provider again for more.
        sink.done();
        return true;
      });
    });
    // Binding first gives the port number, which the options below need, before the blocking
    // listen moves to its thread.
    port_ = upstream_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { upstream_.listen_after_bind(); });
    while (!upstream_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One trusted page that no first search of these questions finds; the model must ask for it.
    searchFile_ = std::filesystem::temp_directory_path() /
                  ("standin-upstream-search-" + std::to_string(::getpid()) + ".json");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server starts.
    std::ofstream(searchFile_) << nlohmann::json::array(
                                      {{{"title", "Limitation periods"},
                                        {"url", "https://indiacode.nic.in/limitation"},
                                        {"snippet", "Three years for a suit on a contract."}}})
                                      .dump();
    options_.searchResults = searchFile_;
    // The base address ends in a slash and the fake serves /v1/chat/completions, so the two must
    // be joined without doubling it.
    options_.upstream = UpstreamSettings{"http://127.0.0.1:" + std::to_string(port_) + "/v1/",
                                         "sk-test", "fake-model"};
    startServer();
  }
  // The base teardown runs while the fake is still up. stop() lets the listening call return, and
  // the join has to follow, because destroying a thread that is still joinable ends the program.
  void TearDown() override {
    StandinFixture::TearDown();
    upstream_.stop();
    thread_.join();
    std::filesystem::remove(searchFile_);
  }

  httplib::Server upstream_;
  std::thread thread_;
  int port_ = 0;
  // Atomic because the handler reads it outside mutex_.
  std::atomic<bool> fail_{false};
  // Guards the seen values and scripted_, which the handler touches on the server's threads.
  std::mutex mutex_;
  nlohmann::json seenBody_;
  std::vector<nlohmann::json> seenBodies_;
  std::deque<std::string> scripted_;
  std::filesystem::path searchFile_;
  std::string seenAuthorization_;
};

TEST_F(UpstreamAnswer, ForwardsTheSanitisedRequestAndRelaysTheStream) {
  const std::string token = tokenFor("forwarded");
  consent(token);
  // The occupation and jurisdiction are set first because the system message checked below names
  // the user's profession.
  ASSERT_EQ(
      callJson("PATCH", "/auth/me", token, {{"occupationId", "lawyer"}, {"jurisdiction", "IN"}})
          .status,
      200);
  nlohmann::json body = completionBody("[PERSON_001] issued a cheque that bounced.",
                                       "Draft a notice for dishonour of cheque.");
  body["maxOutputTokens"] = 900;
  const SseStream result = readStream(baseUrl() + "/ai/complete/stream", token, body.dump());
  ASSERT_TRUE(result.completed);
  ASSERT_EQ(result.events.back().event, "done");
  const nlohmann::json done = nlohmann::json::parse(result.events.back().data);
  EXPECT_EQ(done["text"], "Notice goes to [PERSON_001] within 60 days [S1].");
  EXPECT_EQ(done["model"], "fake-model");
  EXPECT_EQ(done["expertise"]["writtenByModel"], true);
  // Follows from the 1000 prompt and 1000 completion tokens that the fake reports, whatever the
  // real length of the text.
  EXPECT_EQ(done["costMicros"], 750);
  // The [S1] in the model's text is what marks the first source as cited.
  EXPECT_TRUE(done["expertise"]["sources"][0]["cited"].get<bool>());
  std::string deltas;
  for (const SseEvent& event : result.events) {
    const nlohmann::json data = nlohmann::json::parse(event.data);
    if (data.value("kind", "") == "delta") deltas += data["text"].get<std::string>();
  }
  // The pieces shown while streaming must add up to exactly the final text, with nothing lost or
  // repeated.
  EXPECT_EQ(deltas, done["text"]);

  std::lock_guard lock(mutex_);
  EXPECT_EQ(seenAuthorization_, "Bearer sk-test");
  EXPECT_EQ(seenBody_["model"], "fake-model");
  EXPECT_EQ(seenBody_["max_tokens"], 900);
  EXPECT_TRUE(seenBody_["stream"].get<bool>());
  const nlohmann::json& messages = seenBody_["messages"];
  // Fatal, since indexing a constant JSON array past its end is undefined.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["role"], "system");
  // The persona and the brief an own-key answer gets, from the same generated texts.
  const std::string system = messages[0]["content"];
  // rfind with position 0 can match only at the start, so this is a starts-with check.
  EXPECT_EQ(system.rfind("You are Tessaline AI, a private assistant", 0), 0u);
  EXPECT_NE(system.find("\n\nToday is "), std::string::npos);
  EXPECT_NE(system.find("The user is a Advocate. "), std::string::npos);
  EXPECT_NE(system.find("This is a drafting task:"), std::string::npos);
  const std::string user = messages[1]["content"];
  // The user's own text stays unchanged at the front and the reference material is added after it.
  EXPECT_EQ(user.rfind(body["messages"][0]["content"].get<std::string>(), 0), 0u);
  EXPECT_NE(user.find("# REFERENCE MATERIAL"), std::string::npos);
  EXPECT_NE(user.find("[S1] Dishonour of cheque"), std::string::npos);
  EXPECT_EQ(call("GET", "/ai/usage", token).body["usage"]["lifetimeCostMicros"], 750);
}

TEST_F(UpstreamAnswer, ModelAsksForASearchRoundAndAnswersWithTheResults) {
  const std::string token = tokenFor("rounds");
  consent(token);
  ASSERT_EQ(
      callJson("PATCH", "/auth/me", token, {{"occupationId", "lawyer"}, {"jurisdiction", "IN"}})
          .status,
      200);
  {
    // The lock ends with this block. Holding it during the request would hang the test, because
    // the handler needs the same mutex to answer.
    std::lock_guard lock(mutex_);
    scripted_ = {"<search> limitation  suit\n contract </search>",
                 "A suit on a contract is barred after three years [S1]."};
  }
  const SseStream result = readStream(baseUrl() + "/ai/complete/stream", token,
                                      completionBody("", "Why would a claim be too late?").dump());
  ASSERT_TRUE(result.completed);
  std::vector<nlohmann::json> steps;
  for (const SseEvent& event : result.events) {
    const nlohmann::json data = nlohmann::json::parse(event.data);
    const std::string kind = data.value("kind", "");
    if (kind == "model" || kind == "search") steps.push_back(data);
  }
  // Two steps for the first model call, two for the search and two for the second call.
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0]["purpose"], "answer");
  EXPECT_TRUE(steps[1]["asksToSearch"].get<bool>());
  // The outer spaces, the double space and the line break in the scripted query are reduced to
  // single spaces between words.
  EXPECT_EQ(steps[2]["queries"], nlohmann::json::array({"limitation suit contract"}));
  ASSERT_EQ(steps[3]["results"].size(), 1u);
  EXPECT_EQ(steps[3]["results"][0]["url"], "https://indiacode.nic.in/limitation");
  EXPECT_EQ(steps[4]["purpose"], "after-search");
  EXPECT_FALSE(steps[5]["asksToSearch"].get<bool>());
  const nlohmann::json done = nlohmann::json::parse(result.events.back().data);
  EXPECT_EQ(done["text"], "A suit on a contract is barred after three years [S1].");
  EXPECT_EQ(done["expertise"]["modelCalls"], 2);
  EXPECT_EQ(done["expertise"]["searches"], nlohmann::json::array({"limitation suit contract"}));

  std::lock_guard lock(mutex_);
  // One request for each scripted text: the first offers the search tool, the second carries the
  // results.
  ASSERT_EQ(seenBodies_.size(), 2u);
  EXPECT_NE(seenBodies_[0]["messages"][0]["content"].get<std::string>().find("Web search tool:"),
            std::string::npos);
  const std::string second = seenBodies_[1]["messages"][1]["content"];
  EXPECT_NE(second.find("The search results are now in the REFERENCE MATERIAL."),
            std::string::npos);
  // Starts at the closing bracket, so it matches whatever number the source was given.
  EXPECT_NE(second.find("] Limitation periods"), std::string::npos);
}

TEST_F(UpstreamAnswer, UpstreamFailureBecomesAnErrorEventWithoutCharge) {
  fail_ = true;
  const std::string token = tokenFor("upstream-down");
  consent(token);
  const SseStream result = readStream(baseUrl() + "/ai/complete/stream", token,
                                      completionBody("Text.", "A question?").dump());
  ASSERT_FALSE(result.events.empty());
  EXPECT_EQ(result.events.back().event, "error");
  const nlohmann::json error = nlohmann::json::parse(result.events.back().data);
  EXPECT_EQ(error["status"], 502);
  EXPECT_EQ(error["error"]["code"], "model_failed");
  // The failed answer leaves the lifetime cost at zero.
  EXPECT_EQ(call("GET", "/ai/usage", token).body["usage"]["lifetimeCostMicros"], 0);
}

TEST_F(UpstreamAnswer, CatalogueNamesTheUpstreamModelFirst) {
  const Reply reply = call("GET", "/ai/models", tokenFor("catalogue-upstream"));
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["models"][0]["id"], "fake-model");
  // The upstream model is put in front of the list and doesn't replace it.
  EXPECT_GE(reply.body["models"].size(), 2u);
}

}  // namespace
}  // namespace standin::testing
