// Two figures for the stand-in of the Tessaline service.
// 1. Milliseconds of CPU for one offline answer to a request of 900 KB (a context pack near the
//    1 MiB limit). Baseline, in the same run: one plain pass that splits the same text into
//    lower-case words, the least any answer that matches words must spend.
// 2. Milliseconds for GET /auth/me while 100 answer streams are held open, against the same call
//    with no streams open. A ratio near 1 means open streams do not hold other calls up.
#include <httplib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "answer/offline_answerer.hpp"
#include "catalogue/legal_documents.hpp"
#include "knowledge/question_text.hpp"
#include "standin_server.hpp"
#include "test_signer.hpp"

namespace {

using standin::testing::TestSigner;

// Counts only the CPU time of the calling thread. Time spent waiting, or work handed to another
// thread, doesn't show, so both readings of a pair must come from the thread that does the work.
double threadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Wall time, because the time of an HTTP call is mostly waiting. The steady clock has no fixed
// epoch, so only the difference of two readings means anything.
double wallMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Builds sentences of 14 random words until the text reaches the given size, then adds the
// question, so the result is somewhat longer than asked for.
std::string contextPack(std::size_t bytes) {
  const char* const words[] = {"agreement", "supplier",     "delivery",     "invoice",  "payment",
                               "notice",    "period",       "clause",       "warranty", "liability",
                               "the",       "of",           "and",          "within",   "days",
                               "[ORG_003]", "[PERSON_012]", "[AMOUNT_004]", "shall",    "month"};
  // The fixed seed gives the same text on each run, which keeps results comparable.
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
  std::string out = "# DOCUMENTS\n";
  while (out.size() < bytes) {
    for (int i = 0; i < 14; ++i) out += std::string(words[pick(rng)]) + (i == 13 ? ". " : " ");
    if (out.size() % 7 == 0) out += "\n";
  }
  // The question reuses words of the pack, such as invoice, payment and [PERSON_012], so an answer
  // that matches words finds hits all through the text.
  return out +
         "\n\n# CURRENT TASK\nWhen is the invoice payment of [PERSON_012] due under the "
         "supplier agreement?";
}

// Needs at least one value. With 5 values it takes index 2, the true middle; with 50 it takes
// index 25, the upper of the two middle ones.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void benchOfflineAnswer() {
  standin::CompletionRequest request;
  request.messages.push_back({"user", contextPack(900 * 1024)});
  standin::ModelCall call;
  // The call keeps a pointer to the request, so the request must outlive it.
  call.request = &request;
  call.question = standin::extractQuestion(request.payload());
  standin::OfflineAnswerer answerer;
  std::vector<double> answerMs, baselineMs;
  // Adds up result sizes from both passes and is read in the final print, so the compiler can't
  // drop the work being timed.
  std::size_t sink = 0;
  for (int run = 0; run < 5; ++run) {
    double start = threadMs();
    sink += answerer.answer(call, nullptr).text.size();
    answerMs.push_back(threadMs() - start);
    start = threadMs();
    std::string word;
    for (char c : request.payload()) {
      // Any other character ends a word, so [ORG_003] gives "org" and "003". The cast matters
      // because isalnum is undefined for negative char values.
      if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      } else if (!word.empty()) {
        sink += word.size();
        word.clear();
      }
    }
    baselineMs.push_back(threadMs() - start);
  }
  const double answer = median(answerMs);
  const double baseline = median(baselineMs);
  std::printf(
      "offline answer, 900 KB request: %.1f ms (baseline word split %.2f ms, ratio %.0f)%s\n",
      answer, baseline, answer / baseline, sink == 0 ? " " : "");
}

// Holds each answer until open() is called, which keeps the streams open for as long as the
// measurement needs. One condition variable serves both directions, arrivals and the opening, so
// notify_all is needed to reach the right waiter.
class GatedModel : public standin::AnswerModel {
 public:
  standin::ModelReply answer(const standin::ModelCall&,
                             const std::function<void(const std::string&)>&) override {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    return {"Held.", "gated", "Gated", 1};
  }
  // Returns once that many answers have arrived in total. The count never goes down, and an
  // arrival before this call is still seen.
  void wait_for(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ >= count; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

void benchCallsBesideStreams() {
  TestSigner signer;
  standin::StandinOptions options;
  // Port 0 lets the system pick a free port, so the real one is known only after bind().
  options.port = 0;
  options.cognito = {"http://127.0.0.1:9", "local_Bench", "bench"};
  options.answerPaceMs = 0;
  const std::string jwks = signer.jwks();
  standin::StandinServer server(options, [jwks](const std::string&) { return jwks; });
  auto* gate = new GatedModel();
  // The server's context takes ownership; gate is a borrowed pointer, usable only while the server
  // lives. The swap comes before start() so that no request meets another model.
  server.context().model.reset(gate);
  server.bind();
  server.start();
  // The issuer is the address and pool name from options.cognito joined by a slash, and the
  // audience is its client name; these must stay in step.
  const std::string token =
      signer.idToken("http://127.0.0.1:9/local_Bench", "bench", "bench-user", "b@example.com");
  httplib::Headers auth = {{"Authorization", "Bearer " + token}};
  httplib::Client client("127.0.0.1", server.port());
  client.Post("/auth/consent", auth,
              nlohmann::json{{"termsVersion", standin::kTermsVersion},
                             {"privacyVersion", standin::kPrivacyVersion},
                             {"confirmedAdult", true}}
                  .dump(),
              "application/json");
  auto timeCalls = [&] {
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
      // A new client for each call puts the cost of connecting into the time, as for a caller that
      // arrives while the streams are held.
      httplib::Client fresh("127.0.0.1", server.port());
      const double start = wallMs();
      fresh.Get("/auth/me", auth);
      ms.push_back(wallMs() - start);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  (calls: fastest %.2f ms, median %.2f ms, slowest %.2f ms)\n", ms.front(),
                ms[ms.size() / 2], ms.back());
    return median(ms);
  };
  const double idle = timeCalls();
  const std::string body =
      nlohmann::json{{"messages", {{{"role", "user"}, {"content", "A question?"}}}}}.dump();
  std::vector<std::future<void>> streams;
  for (int i = 0; i < 100; ++i) {
    // The async policy gives each stream its own thread. A deferred task would not start until
    // get(), and wait_for(100) would then never return.
    streams.push_back(std::async(std::launch::async, [&] {
      httplib::Client streamClient("127.0.0.1", server.port());
      streamClient.set_read_timeout(120, 0);
      streamClient.Post("/ai/complete/stream", auth, body, "application/json");
    }));
  }
  // The second timing may start only when all 100 requests are inside the model, or some streams
  // would not yet be open.
  gate->wait_for(100);
  const double busy = timeCalls();
  // Must come before the get() calls, which wait for the streams to end, and they can't end while
  // the gate is shut.
  gate->open();
  for (auto& stream : streams) stream.get();
  server.stop();
  std::printf("GET /auth/me beside 100 open streams: %.2f ms (none open %.2f ms, ratio %.1f)\n",
              busy, idle, busy / idle);
}

}  // namespace

int main() {
  benchOfflineAnswer();
  benchCallsBesideStreams();
  return 0;
}
