// The host's link to the engine, driven against the scripted fake engine.
#include <fcntl.h>
#include <signal.h>

#include <fstream>
#include <future>

#include "tests/engine_fixture.hpp"

namespace tessaline::engine_testing {
namespace {

using EngineLink = EngineFixture;

TEST_F(EngineLink, WritesOneFramedLinePerRequestAndReturnsTheResult) {
  installBesideExecutable();
  Json params = {{"text", "Ünïcode and \"quotes\""}, {"list", {1, 2.5, nullptr}}};
  Json first = request("echo", params);
  EXPECT_EQ(first["params"], params);
  EXPECT_EQ(first["raw"], R"({"id":1,"method":"echo","params":)" + params.dump() + "}");

  Json second = request("echo", nullptr);
  EXPECT_EQ(second["raw"], R"({"id":2,"method":"echo","params":null})");
  // A question longer than the pieces the line is written in arrives byte for byte as one line.
  Json longParams = {
      {"text", std::string(70000, 'a') + "\xC3\xA9\"\\\n" + std::string(140000, 'z')}};
  EXPECT_EQ(request("echo", longParams)["raw"],
            R"({"id":3,"method":"echo","params":)" + longParams.dump() + "}");
  EXPECT_EQ(request("ping"), (Json{{"pong", true}}));
}

TEST_F(EngineLink, FindsTheReplyAmongLogLinesBlankLinesAndOtherIds) {
  installBesideExecutable();
  EXPECT_EQ(request("noisy"), "found");
  // Nothing of the noise is left over to be taken for the next reply.
  EXPECT_EQ(request("echo", 7)["params"], 7);
}

TEST_F(EngineLink, ReadsRepliesLongerThanTheBuffer) {
  installBesideExecutable();
  EXPECT_EQ(request("big", {{"size", 300000}}).get<std::string>().size(), 300000u);
  EXPECT_EQ(request("ping")["pong"], true);
}

TEST_F(EngineLink, ReplyWithoutResultIsNull) {
  installBesideExecutable();
  EXPECT_TRUE(request("noResult").is_null());
}

TEST_F(EngineLink, RefusedRepliesBecomeEngineErrorsAndKeepTheEngine) {
  installBesideExecutable();
  request("ping");
  const pid_t pid = enginePid();
  struct Case {
    std::string method;
    Json params;
    std::string message;
  };
  const Case cases[] = {
      {"failBare", Json::object(), kCouldNotComplete},
      {"failOdd", Json::object(), kCouldNotComplete},
      {"failWith",
       {{"message", "That file is locked by another program."}},
       "That file is locked by another program."},
      {"no.such.method", Json::object(), "unknown method no.such.method"},
  };
  for (const Case& c : cases) {
    CommandError e = failure(c.method, c.params);
    EXPECT_EQ(e.code, "engine_error") << c.method;
    EXPECT_EQ(e.message, c.message) << c.method;
  }
  EXPECT_EQ(enginePid(), pid);
  EXPECT_EQ(request("ping")["pong"], true);
}

TEST_F(EngineLink, EngineThatExitsIsReplacedAndIdsCarryOn) {
  installBesideExecutable();
  Json before = request("whoami");
  EXPECT_EQ(before["id"], 1);
  const pid_t first = before["pid"].get<pid_t>();

  // Exits mid-request: unavailable, and the dead engine is collected.
  CommandError e = failure("exit", {{"code", 3}});
  EXPECT_EQ(e.code, "engine_unavailable");
  EXPECT_EQ(e.message, kUnavailable);
  EXPECT_FALSE(state_->engine.runningPid().has_value());
  EXPECT_TRUE(reaped(first));

  Json after = request("whoami");
  EXPECT_EQ(after["id"], 3);
  EXPECT_NE(after["pid"].get<pid_t>(), first);
}

TEST_F(EngineLink, EngineGoneBetweenRequestsFailsTheNextOneOnly) {
  installBesideExecutable();
  // The last reply arrives without a newline before the stream ends; it still counts.
  EXPECT_EQ(request("replyThenExit"), "last words");
  const pid_t gone = enginePid();

  CommandError e = failure("ping");
  EXPECT_EQ(e.code, "engine_unavailable");
  EXPECT_TRUE(reaped(gone));

  Json fresh = request("whoami");
  EXPECT_EQ(fresh["id"], 3);
  EXPECT_NE(fresh["pid"].get<pid_t>(), gone);
}

TEST_F(EngineLink, BrokenStreamsAreUnavailableAndKillTheEngine) {
  installBesideExecutable();
  for (const char* method : {"exitMidReply", "badUtf8"}) {
    request("ping");
    const pid_t pid = enginePid();
    CommandError e = failure(method);
    EXPECT_EQ(e.code, "engine_unavailable") << method;
    EXPECT_EQ(e.message, kUnavailable) << method;
    // The engine that wrote bytes that are not UTF-8 was still alive: it is killed and reaped.
    EXPECT_TRUE(reaped(pid)) << method;
    EXPECT_FALSE(state_->engine.runningPid().has_value()) << method;
  }
  EXPECT_EQ(request("ping")["pong"], true);
}

TEST_F(EngineLink, StandardErrorIsDiscarded) {
  installBesideExecutable();
  // Two megabytes on standard error would fill an unread pipe and stall the engine.
  EXPECT_EQ(request("stderr"), "done");
}

TEST_F(EngineLink, SilentEngineHoldsTheRequestUntilItExits) {
  installBesideExecutable();
  request("ping");
  const pid_t pid = enginePid();
  auto waiting = std::async(std::launch::async, [&] {
    try {
      request("silent");
      return std::string("answered");
    } catch (const CommandError& e) {
      return e.code;
    }
  });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  ::kill(pid, SIGKILL);
  EXPECT_EQ(waiting.get(), "engine_unavailable");
  EXPECT_TRUE(reaped(pid));
  EXPECT_EQ(request("ping")["pong"], true);
}

TEST_F(EngineLink, NothingOnDiskIsNotInstalledAndUsesNoId) {
  CommandError e = failure("ping");
  EXPECT_EQ(e.code, "engine_not_installed");
  EXPECT_EQ(e.message, kNotInstalled);

  installBesideExecutable();
  EXPECT_EQ(request("whoami")["id"], 1);
}

TEST_F(EngineLink, EnginePythonSetting) {
  // Set to a path that does not exist, with nothing else on disk: not installed.
  ::setenv("TESSALINE_ENGINE_PYTHON", (root_ / "no" / "python").c_str(), 1);
  EXPECT_EQ(failure("ping").code, "engine_not_installed");

  // Set to a file that exists but cannot be run: unavailable.
  fs::path notProgram = root_ / "python-notes.txt";
  std::ofstream(notProgram) << "not a program\n";
  ::setenv("TESSALINE_ENGINE_PYTHON", notProgram.c_str(), 1);
  EXPECT_EQ(failure("ping").code, "engine_unavailable");

  // A setting that cannot be started falls back to the next candidate on disk.
  installBesideExecutable();
  Json standalone = request("whoami");
  EXPECT_EQ(standalone["argv"], Json::array());
}

TEST_F(EngineLink, EnginePythonGoesFirstAsAnInterpreter) {
  installBesideExecutable();
  fs::path interpreter = root_ / "interpreter" / "python";
  fs::create_directories(interpreter.parent_path());
  fs::create_symlink(fakeEngine(), interpreter);
  ::setenv("TESSALINE_ENGINE_PYTHON", interpreter.c_str(), 1);

  Json who = request("whoami");
  EXPECT_EQ(who["argv"], (Json{"-m", "tessaline_engine"}));
}

TEST_F(EngineLink, ReleasingTheStateClosesThePipesAndTheEngineIsCollected) {
  installBesideExecutable();
  request("ping");
  const pid_t pid = enginePid();
  state_.reset();
  EXPECT_TRUE(eventuallyReaped(pid));
}

TEST_F(EngineLink, UnexpectedFailureWhileHoldingTheLockBreaksItForGood) {
  installBesideExecutable();
  EngineSlot& slot = state_->engine;
  const auto broken = []() -> std::vector<EngineCandidate> {
    throw std::runtime_error("the candidate list could not be made");
  };
  EXPECT_THROW(slot.request("ping", Json::object(), broken), std::runtime_error);
  // Whatever that holder left half-done, no later request goes through.
  for (int i = 0; i < 2; ++i) {
    CommandError e = failure("ping");
    EXPECT_EQ(e.code, "engine_unavailable");
    EXPECT_EQ(e.message, kUnavailable);
  }
  EXPECT_FALSE(slot.runningPid().has_value());
}

TEST_F(EngineLink, ParamsThatAreNotUtf8FailWithoutTouchingTheEngine) {
  installBesideExecutable();
  CommandError e = failure("echo", {{"path", std::string("/tmp/\xff.pdf")}});
  EXPECT_EQ(e.code, "engine_error");
  EXPECT_EQ(e.message, kCouldNotComplete);
  EXPECT_FALSE(state_->engine.runningPid().has_value());
  EXPECT_EQ(request("whoami")["id"], 1);
}

}  // namespace
}  // namespace tessaline::engine_testing
