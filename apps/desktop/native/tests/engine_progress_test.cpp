// A long read through the host's engine link with the real engine: each page's progress reaches
// the caller, the reply still ends the request, and a stop ends the read with the engine's words
// while the engine carries on. Progress lines are read out of the scripted noise too.
#include <gmock/gmock.h>

#include <future>
#include <vector>

#include "engine/engine_error.hpp"
#include "engine/engine_reply.hpp"
#include "tests/engine_fixture.hpp"

namespace tessaline::engine_testing {
namespace {

using EngineProgress = EngineFixture;

// Progress is checked at two levels: readProgress is given single lines, and engineLongRequest
// then runs a whole document read against the real engine. That read blocks its caller and hands
// progress to a callback, so the stop test runs it on a second thread and calls stopEngineRead
// from the first. Both threads work on the same state_->engine, and the stop has to come after the
// read has begun.
const fs::path kScannedLetter =
    fs::path(TESSALINE_SOURCE_DIR) / "tests" / "e2e" / "fixtures" / "scanned-letter.pdf";

// OCR has to be allowed here, because the full read is expected to report usedOcr as true.
Json readParams(const fs::path& path) {
  return Json{{"path", path.string()},
              {"mode", "fast"},
              {"allowOcr", true},
              {"protectedTerms", Json::array()},
              {"termsScope", nullptr}};
}

TEST(EngineProgressLine, OnlyAProgressLineForThisRequestIsTaken) {
  // Request 7 is the one being waited for. The refused rows include another request's id, a
  // top-level id as replies carry, a negative count and a count sent as text.
  const struct {
    const char* line;
    bool taken;
  } cases[] = {
      {R"({"method":"progress","params":{"requestId":7,"done":2,"total":6,"unit":"page"}})", true},
      {R"({"method":"progress","params":{"requestId":8,"done":2,"total":6}})", false},
      {R"({"id":7,"method":"progress","params":{"requestId":7,"done":2,"total":6}})", false},
      {R"({"method":"log","params":{"requestId":7,"done":2,"total":6}})", false},
      {R"({"method":"progress","params":{"requestId":7,"done":-1,"total":6}})", false},
      {R"({"method":"progress","params":{"requestId":7,"done":"2","total":6}})", false},
      {R"({"method":"progress","params":[7,2,6]})", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(readProgress(c.line, 7).has_value(), c.taken);
  }
  // The caller gets the counts and unit without requestId, which has done its work once the line
  // is matched.
  EXPECT_EQ(*readProgress(cases[0].line, 7), (Json{{"done", 2}, {"total", 6}, {"unit", "page"}}));
}

TEST_F(EngineProgress, EveryPageReachesTheCallerBeforeTheReply) {
  installBesideExecutable(binDir() / "tessaline-engine");
  std::vector<Json> seen;
  Json result = engineLongRequest(state_->engine, "document.process", readParams(kScannedLetter),
                                  [&](const Json& p) { seen.push_back(p); });
  EXPECT_EQ(result["document"]["usedOcr"], true);
  // An assertion that ends the test, since front() and back() on an empty vector are undefined.
  ASSERT_EQ(seen.size(), 7u);  // 0 of 6, then each page
  EXPECT_EQ(seen.front(), (Json{{"done", 0}, {"total", 6}, {"unit", "page"}}));
  EXPECT_EQ(seen.back()["done"], 6);
  EXPECT_FALSE(stopEngineRead(state_->engine)) << "nothing is in flight once the reply is read";
}

TEST_F(EngineProgress, AStopFromAnotherThreadEndsTheReadAndTheEngineCarriesOn) {
  installBesideExecutable(binDir() / "tessaline-engine");
  EXPECT_FALSE(stopEngineRead(state_->engine));
  std::promise<void> started;
  // Progress arrives many times, but a promise can be set only once; a second set_value would
  // throw inside the callback.
  bool first = true;
  auto read = std::async(std::launch::async, [&] {
    return engineLongRequest(state_->engine, "document.process", readParams(kScannedLetter),
                             [&](const Json&) {
                               if (first) started.set_value();
                               first = false;
                             });
  });
  // The first progress call proves the read is in flight. A stop sent sooner could find nothing to
  // stop and return false.
  started.get_future().wait();
  EXPECT_TRUE(stopEngineRead(state_->engine));
  try {
    // get() rethrows on this thread whatever ended the read on the other.
    read.get();
    ADD_FAILURE() << "the read was not stopped";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Reading the file was stopped.");
  }
  // enginePid() also fails the test if the slot has no running engine, so a stop that tore the
  // process down shows here.
  const pid_t pid = enginePid();
  EXPECT_EQ(request("ping"), (Json{{"pong", true}}));
  EXPECT_EQ(enginePid(), pid) << "the engine was stopped, not replaced";
}

}  // namespace
}  // namespace tessaline::engine_testing
