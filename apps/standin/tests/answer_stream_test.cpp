// Managed answers through HTTP, the stream read by an incremental event-stream client.
#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "sse_client.hpp"
#include "standin_fixture.hpp"

namespace standin::testing {
namespace {

// Only the last line answers kQuestion. The rent line is there to be left out, and the bracketed
// placeholders must come back unchanged.
const std::string kDocuments =
    "The lease between [PERSON_001] and [ORG_002] ends on 31 March 2027.\n"
    "The monthly rent of [AMOUNT_003] is due on the first day of each month.\n"
    "Notice of termination must be given in writing 60 days before the lease ends.";
const std::string kQuestion = "When must [PERSON_001] give notice of termination of the lease?";

// Each test gets its own server, and the tests use different subjects so that credit and consent
// stay apart within one.
class AnswerStream : public StandinFixture {
 protected:
  void SetUp() override {
    StandinFixture::SetUp();
    startServer();
  }
  // Blocks until the stream ends or `onEvent` returns false, which makes the client hang up.
  // `onComment` runs for the comment lines that serve as heartbeats.
  SseStream stream(const std::string& token, const nlohmann::json& body,
                   const std::function<bool(const SseEvent&)>& onEvent = {},
                   const std::function<void()>& onComment = {}) {
    return readStream(baseUrl() + "/ai/complete/stream", token, body.dump(), onEvent, onComment);
  }
  // Asks over HTTP, so it shows the balance as a client would see it, after any charge made so
  // far.
  long long credit(const std::string& token) {
    return call("GET", "/ai/usage", token).body["usage"]["creditRemainingMicros"];
  }
  // The subject is also the account's id, which lets a test name the same account to the test
  // controls.
  std::string consented(const std::string& subject) {
    const std::string token = tokenFor(subject);
    consent(token);
    return token;
  }
};

// Gives the first event of that name, or null. The pointer leads into `stream`, so the stream has
// to be kept in a variable for as long as the event is used.
const SseEvent* findEvent(const SseStream& stream, const std::string& name) {
  for (const SseEvent& event : stream.events) {
    if (event.event == name) return &event;
  }
  return nullptr;
}

TEST_F(AnswerStream, StreamsProgressThenTheResultAndKeepsPlaceholders) {
  const std::string token = consented("streamer");
  const SseStream result = stream(token, completionBody(kDocuments, kQuestion));
  ASSERT_EQ(result.status, 200);
  // rfind with position 0 tests for a prefix, so a charset after the media type is allowed.
  EXPECT_EQ(result.contentType.rfind("text/event-stream", 0), 0u);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(progressKinds(result),
            (std::vector<std::string>{"plan", "knowledge:running", "knowledge:done",
                                      "model:running", "delta", "model:done", "citations"}));
  ASSERT_FALSE(result.events.empty());
  EXPECT_EQ(result.events.back().event, "done");

  // Joins the text of the delta events in order; the final record must hold exactly the same text,
  // or the reader would see the answer change at the end.
  std::string draft;
  for (const SseEvent& event : result.events) {
    const nlohmann::json data = nlohmann::json::parse(event.data);
    if (event.event == "progress" && data["kind"] == "delta")
      draft += data["text"].get<std::string>();
  }
  const nlohmann::json done = nlohmann::json::parse(result.events.back().data);
  EXPECT_EQ(done["text"], draft);
  EXPECT_NE(draft.find("[PERSON_001]"), std::string::npos);
  EXPECT_NE(draft.find("Notice of termination must be given in writing 60 days"),
            std::string::npos);
  // The rent line does not bear on the question, so quoting it would mean that the answer copies
  // everything it was sent.
  EXPECT_EQ(draft.find("rent of [AMOUNT_003]"), std::string::npos);
  EXPECT_EQ(done["model"], "tessaline-offline");
  EXPECT_TRUE(done["modelLabel"].is_string());
  EXPECT_GT(done["costMicros"].get<long long>(), 0);
  const nlohmann::json& expertise = done["expertise"];
  EXPECT_EQ(expertise["packTitle"], "General");
  EXPECT_TRUE(expertise["workflowId"].is_null());
  EXPECT_EQ(expertise["modelCalls"], 1);
  // It quotes what it was sent, so it says that no model wrote it.
  EXPECT_EQ(expertise["writtenByModel"], false);
  EXPECT_TRUE(expertise["searches"].empty());
  EXPECT_TRUE(expertise["searchNote"].is_null());
  EXPECT_EQ(expertise["citations"]["unverified"], 0);
  // The balance drops by exactly the cost reported in the final event.
  EXPECT_EQ(credit(token), 5'000'000 - done["costMicros"].get<long long>());
}

TEST_F(AnswerStream, ManagedAnswerCitesTheKnowledgeItUsedForTheProfile) {
  const std::string token = consented("advocate");
  // The profile decides the knowledge used: this occupation and jurisdiction lead to the "Indian
  // law" pack, where an account without a profile gets "General".
  ASSERT_EQ(
      callJson("PATCH", "/auth/me", token, {{"occupationId", "lawyer"}, {"jurisdiction", "IN"}})
          .status,
      200);
  const SseStream result = stream(
      token, completionBody("[PERSON_001] issued a cheque that was dishonoured.",
                            "Draft a legal notice for dishonour of cheque under section 138."));
  const SseEvent* plan = nullptr;
  const SseEvent* knowledgeDone = nullptr;
  for (const SseEvent& event : result.events) {
    // value() with a default copes with events that have no "kind", where data["kind"] on a const
    // object would not be valid.
    const nlohmann::json data = nlohmann::json::parse(event.data);
    if (data.value("kind", "") == "plan") plan = &event;
    if (data.value("kind", "") == "knowledge" && data.value("state", "") == "done") {
      knowledgeDone = &event;
    }
  }
  // ASSERT ends the test here, before the null pointer would be read on the next line.
  ASSERT_NE(plan, nullptr);
  const nlohmann::json planData = nlohmann::json::parse(plan->data);
  EXPECT_EQ(planData["packTitle"], "Indian law");
  EXPECT_EQ(planData["intent"], "draft");
  EXPECT_TRUE(planData["workflow"].is_null());
  ASSERT_NE(knowledgeDone, nullptr);
  const nlohmann::json found = nlohmann::json::parse(knowledgeDone->data)["found"];
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0]["label"], "S1");
  EXPECT_EQ(found[0]["title"], "Dishonour of cheque");

  const nlohmann::json done = nlohmann::json::parse(findEvent(result, "done")->data);
  // The label ties three places together: the entry found during the lookup, the mark in the text
  // and the source listed as cited.
  EXPECT_NE(done["text"].get<std::string>().find("[S1]"), std::string::npos);
  const nlohmann::json& source = done["expertise"]["sources"][0];
  EXPECT_EQ(source["label"], "S1");
  EXPECT_EQ(source["origin"], "knowledge");
  EXPECT_EQ(source["citation"], "Section 138 of the NI Act");
  EXPECT_TRUE(source["cited"].get<bool>());
  EXPECT_EQ(done["expertise"]["intent"], "draft");
}

TEST_F(AnswerStream, OneShotCompletionAnswersTheSameRecord) {
  const std::string token = consented("oneshot");
  const Reply reply =
      callJson("POST", "/ai/complete", token, completionBody(kDocuments, kQuestion));
  ASSERT_EQ(reply.status, 200) << reply.raw;
  // Checks only that the fields are there; their values are covered by the streamed tests.
  for (const char* field : {"text", "model", "modelLabel", "costMicros", "expertise"}) {
    EXPECT_TRUE(reply.body.contains(field)) << field;
  }
  EXPECT_NE(reply.body["text"].get<std::string>().find("[PERSON_001]"), std::string::npos);
}

TEST_F(AnswerStream, AScriptedAnswerIsStreamedAndChargedOnceInPlaceOfTheModels) {
  const std::string token = consented("scripted");
  // Line breaks and tags are included because the text must come through the event stream
  // unchanged.
  const std::string text = "This lists the folder.\n\n<run>\nls -la ~/Documents\n</run>";
  ASSERT_EQ(callJson("POST", "/test/next-completion", "", {{"answer", text}}).status, 204);
  const SseStream result = stream(token, completionBody(kDocuments, kQuestion));
  ASSERT_NE(findEvent(result, "done"), nullptr);
  const nlohmann::json done = nlohmann::json::parse(findEvent(result, "done")->data);
  EXPECT_EQ(done["text"], text);
  // A scripted answer counts as written by a model, whereas the offline model's quotes do not.
  EXPECT_EQ(done["expertise"]["writtenByModel"], true);
  EXPECT_GT(done["costMicros"].get<long long>(), 0);
  EXPECT_EQ(credit(token), 5'000'000 - done["costMicros"].get<long long>());

  // Only the next answer: the one after it is the model's own again.
  const Reply next = callJson("POST", "/ai/complete", token, completionBody(kDocuments, kQuestion));
  // The script was used up by the stream, so the same question gets an ordinary answer again.
  EXPECT_NE(next.body["text"], text);
  EXPECT_EQ(callJson("POST", "/test/next-completion", "", {{"answer", 7}}).status, 400);
}

TEST_F(AnswerStream, TestControlsShowEveryRequestExactlyAsItArrivedRefusedOnesIncluded) {
  const std::string token = consented("recorded");
  const nlohmann::json body = completionBody(kDocuments, kQuestion);
  ASSERT_EQ(stream(token, body).status, 200);
  // Refused for its token, yet it must be recorded as well.
  ASSERT_EQ(callJson("POST", "/ai/complete/stream", "not-a-token", body).status, 401);
  const Reply recorded = call("GET", "/test/completions", "");
  ASSERT_EQ(recorded.status, 200);
  ASSERT_EQ(recorded.body["requests"].size(), 2u);
  // Each recorded request is a string, compared with the exact text sent, so even a change in key
  // order or spacing would fail.
  EXPECT_EQ(recorded.body["requests"][0].get<std::string>(), body.dump());
  EXPECT_EQ(recorded.body["requests"][1].get<std::string>(), body.dump());
}

TEST_F(AnswerStream, QuietStreamsCarryHeartbeatsUntilTheAnswerComes) {
  const std::string token = consented("staller");
  ASSERT_EQ(callJson("POST", "/test/next-completion", "", {{"stall", true}}).status, 204);
  // Raised on the test's thread while the stream is read and polled by the releasing thread, hence
  // atomic.
  std::atomic<int> beats{0};
  // stream() blocks until the answer ends, so the release has to come from a second thread. It
  // waits for three heartbeats, which is why at least three comments are certain below.
  std::thread releaser([&] {
    while (beats.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    callJson("POST", "/test/release", "", nlohmann::json::object());
  });
  const SseStream result =
      stream(token, completionBody(kDocuments, kQuestion), {}, [&beats] { ++beats; });
  // The thread uses local variables by reference, so it must end before they go out of scope.
  releaser.join();
  EXPECT_GE(result.comments, 3);
  EXPECT_TRUE(result.completed);
  ASSERT_FALSE(result.events.empty());
  EXPECT_EQ(result.events.back().event, "done");
}

TEST_F(AnswerStream, RefusalMidStreamArrivesAsAnErrorEventAndCostsNothing) {
  const std::string token = consented("refused");
  ASSERT_EQ(callJson("POST", "/test/next-completion", "",
                     {{"fail", {{"status", 503}, {"code", "model_busy"}, {"message", "Busy."}}}})
                .status,
            204);
  const SseStream result = stream(token, completionBody(kDocuments, kQuestion));
  // The status line was sent before the model refused, so it stays 200 and the real status travels
  // inside the error event.
  EXPECT_EQ(result.status, 200);
  EXPECT_TRUE(result.completed);
  ASSERT_FALSE(result.events.empty());
  // A progress event comes first, which shows that the refusal happened after streaming had begun.
  EXPECT_EQ(result.events.front().event, "progress");
  EXPECT_EQ(result.events.back().event, "error");
  const nlohmann::json error = nlohmann::json::parse(result.events.back().data);
  EXPECT_EQ(error["status"], 503);
  EXPECT_EQ(error["error"]["code"], "model_busy");
  EXPECT_EQ(error["error"]["message"], "Busy.");
  EXPECT_EQ(findEvent(result, "done"), nullptr);
  EXPECT_EQ(credit(token), 5'000'000);

  // A scripted failure also serves one answer only, so it is set again for the one-shot call,
  // which can still report the failure as its own HTTP status.
  ASSERT_EQ(callJson("POST", "/test/next-completion", "",
                     {{"fail", {{"status", 500}, {"code", "model_failed"}, {"message", "No."}}}})
                .status,
            204);
  const Reply oneShot =
      callJson("POST", "/ai/complete", token, completionBody(kDocuments, kQuestion));
  EXPECT_EQ(oneShot.status, 500);
  EXPECT_EQ(oneShot.body["error"]["code"], "model_failed");
}

TEST_F(AnswerStream, DroppedConnectionEndsWithoutDoneButTheAnswerIsChargedOnce) {
  const std::string token = consented("dropped");
  // A second account asks the same question first to learn its price, leaving the credit of the
  // tested account whole.
  const long long expectedCost = callJson("POST", "/ai/complete", consented("reference"),
                                          completionBody(kDocuments, kQuestion))
                                     .body["costMicros"];
  ASSERT_EQ(callJson("POST", "/test/next-completion", "", {{"dropAfterEvents", 3}}).status, 204);
  const SseStream result = stream(token, completionBody(kDocuments, kQuestion));
  // Not completed means the connection broke off; three events arrived, as scripted, and none of
  // them was the final one.
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.events.size(), 3u);
  EXPECT_EQ(findEvent(result, "done"), nullptr);
  // The service finishes the answer even though nobody listens; wait for the charge.
  for (int i = 0; i < 3000 && credit(token) == 5'000'000; ++i) {
    // 3000 rounds of 10 ms give the charge at least 30 s to appear, and the loop ends as soon as
    // the balance moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(credit(token), 5'000'000 - expectedCost);
  // Leaves time for a mistaken second charge to show before the balance is read again.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(credit(token), 5'000'000 - expectedCost);
}

TEST_F(AnswerStream, ClientThatStopsListeningIsStillChargedOnce) {
  const std::string token = consented("leaver");
  const long long expectedCost = callJson("POST", "/ai/complete", consented("reference2"),
                                          completionBody(kDocuments, kQuestion))
                                     .body["costMicros"];
  // Holding the answer back makes sure that the client has left before the answer exists.
  ASSERT_EQ(callJson("POST", "/test/next-completion", "", {{"stall", true}}).status, 204);
  // Returning false on the first event closes the connection from the client's side, where the
  // test before had the server drop it.
  const SseStream result =
      stream(token, completionBody(kDocuments, kQuestion), [](const SseEvent&) { return false; });
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.events.size(), 1u);
  // Lets the held answer finish with nobody listening; only then can the charge arrive.
  ASSERT_EQ(callJson("POST", "/test/release", "", nlohmann::json::object()).status, 204);
  for (int i = 0; i < 3000 && credit(token) == 5'000'000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(credit(token), 5'000'000 - expectedCost);
}

TEST_F(AnswerStream, UsedUpCreditIsRefusedBeforeStreaming) {
  const std::string token = consented("spent");
  // Sets the balance of the account behind `token`, whose subject is "spent".
  ASSERT_EQ(
      callJson("POST", "/test/credit", "", {{"subject", "spent"}, {"creditRemainingMicros", 0}})
          .status,
      200);
  const SseStream result = stream(token, completionBody(kDocuments, kQuestion));
  // The credit is checked before the event stream opens, so the refusal is a plain 402 with a JSON
  // body and no events.
  EXPECT_EQ(result.status, 402);
  EXPECT_TRUE(result.events.empty());
  const nlohmann::json body = nlohmann::json::parse(result.errorBody);
  EXPECT_EQ(body["error"]["code"], "quota_exceeded");
  const Reply oneShot =
      callJson("POST", "/ai/complete", token, completionBody(kDocuments, kQuestion));
  EXPECT_EQ(oneShot.status, 402);
  EXPECT_EQ(oneShot.body["error"]["code"], "quota_exceeded");
}

TEST_F(AnswerStream, AnswersNeedConsent) {
  // Uses tokenFor() and not consented(), so the account has credit but has accepted nothing.
  const Reply reply = callJson("POST", "/ai/complete", tokenFor("no-consent"),
                               completionBody(kDocuments, kQuestion));
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(reply.body["error"]["code"], "consent_required");
}

// A model that holds every answer until the test lets go, counting who is waiting.
class GatedModel : public AnswerModel {
 public:
  // Runs once per stream, each on a thread of its own, and blocks there until open() is called.
  ModelReply answer(const ModelCall&,
                    const std::function<void(const std::string&)>& onDelta) override {
    std::unique_lock lock(mutex_);
    // Never lowered again, so it counts the calls that have arrived, including those already let
    // go.
    ++waiting_;
    // Answers and the test wait on the same condition variable; waking just one could pick another
    // answer and leave the test asleep.
    changed_.notify_all();
    // The condition also lets a call through at once when the gate was opened before it arrived.
    changed_.wait(lock, [this] { return open_; });
    // The delta is sent without the lock, so a slow write to one client does not hold up the other
    // answers.
    lock.unlock();
    onDelta("Held answer.");
    // The last value is the cost in micros, which the final balance check relies on.
    return {"Held answer.", "gated", "Gated model", 7};
  }
  // Returns after 60 s even when fewer calls have arrived, so the caller has to check waiting()
  // afterwards.
  void wait_for(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return waiting_ >= count; });
  }
  int waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    // Changed under the lock, so an answer about to wait cannot miss the wake-up.
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

TEST_F(AnswerStream, HundredOpenStreamsDoNotBlockOtherCalls) {
  auto* gate = new GatedModel();
  // The context takes ownership and deletes the model; `gate` is just a way to reach it while the
  // server holds it. The swap comes before the first stream, so no answer is using the old model.
  server_->context().model.reset(gate);
  const std::string token = consented("crowd");
  constexpr int kStreams = 100;
  std::vector<std::future<SseStream>> streams;
  for (int i = 0; i < kStreams; ++i) {
    // Without std::launch::async a task might not start until get(), and then the gate would never
    // see all the streams.
    streams.push_back(std::async(std::launch::async, [this, &token] {
      return stream(token, completionBody(kDocuments, kQuestion));
    }));
  }
  gate->wait_for(kStreams);
  ASSERT_EQ(gate->waiting(), kStreams);
  // With every stream held open, the other calls still answer.
  EXPECT_EQ(call("GET", "/auth/me", token).status, 200);
  EXPECT_EQ(call("GET", "/ai/models", token).status, 200);
  EXPECT_EQ(call("GET", "/ai/usage", token).status, 200);
  // Has to come before the get() calls, which would otherwise wait for answers that are still
  // held.
  gate->open();
  for (auto& pending : streams) {
    const SseStream result = pending.get();
    ASSERT_FALSE(result.events.empty());
    EXPECT_EQ(result.events.back().event, "done");
  }
  // Every stream was charged once: 100 answers at 7 micros take 700, leaving 4'999'300. Charges
  // lost between simultaneous answers would leave more.
  EXPECT_EQ(credit(token), 5'000'000 - 7 * kStreams);
}

}  // namespace
}  // namespace standin::testing
