// The pass-through command: refusals, argument errors, and a real engine behind it.
#include <signal.h>

#include <future>

#include "commands/registry.hpp"
#include "tests/engine_fixture.hpp"

namespace tessaline::engine_testing {
namespace {

// Runs the engine_request command as the host would, by finding its handler in the registry and
// calling it on the fixture's state. The tests follow a call through its stages: the arguments are
// read first, then the method is checked against what the interface may send, and only then is the
// engine started and asked. Each stage has its own failure, an ArgumentError for the first and a
// CommandError for the later two. An empty runningPid() after a refusal shows that the call never
// got as far as the engine.
class EngineRequestCommand : public EngineFixture {
 protected:
  Json call(Json args) {
    // Built on the first call and shared by the later ones. Initialising a function's static is
    // thread-safe, so call() may also run on the second thread used below.
    static const Registry registry = buildRegistry();
    const Command* command = registry.find("engine_request");
    EXPECT_NE(command, nullptr);
    return command->handler(*state_, Args("engine_request", std::move(args)));
  }
};

TEST_F(EngineRequestCommand, HostOnlyMethodsAreRefusedWithoutStartingTheEngine) {
  // With an engine in place, a method that slipped through would start it, which gives the
  // runningPid() check at the end its meaning.
  installBesideExecutable();
  for (const char* method :
       {"privacy.exportMap", "privacy.loadMap", "privacy.restore", "document.process",
        "document.submit", "document.rescan", "document.filing", "document.filed"}) {
    try {
      call({{"method", method}, {"params", {{"scanId", "s1"}, {"text", "[PERSON_001]"}}}});
      ADD_FAILURE() << method << " was passed through";
    } catch (const CommandError& e) {
      // The whole error object is compared, so an added field or a changed word fails as well as a
      // wrong code.
      EXPECT_EQ(commandErrorJson(e), (Json{{"code", "not_permitted"},
                                           {"message",
                                            "That is not something the app asks for from "
                                            "this side."}}))
          << method;
    }
  }
  EXPECT_FALSE(state_->engine.runningPid().has_value());
}

TEST_F(EngineRequestCommand, MethodsTheTableDoesNotGiveTheInterfaceAreRefused) {
  // The fake engine does answer echo and whoami, so their refusal can only come from the host.
  installBesideExecutable();
  // Letter case matters, and a method the table does not list is not the interface's to send.
  for (const char* method : {"echo", "whoami", "Privacy.Restore", "", "recogniser.load"}) {
    try {
      call({{"method", method}, {"params", Json::object()}});
      ADD_FAILURE() << "\"" << method << "\" was passed through";
    } catch (const CommandError& e) {
      EXPECT_EQ(e.code, "not_permitted") << method;
    }
  }
  EXPECT_FALSE(state_->engine.runningPid().has_value());
}

TEST_F(EngineRequestCommand, TheInterfacesMethodsPassThroughUnchanged) {
  installBesideExecutable();
  Json params = {{"text", "the lease"}, {"workspaceId", nullptr}, {"limit", 50}};
  // The extra top-level key causes no argument error, and the params that come back are exactly
  // those sent.
  Json result = call({{"method", "summary.text"}, {"params", params}, {"ignored", true}});
  EXPECT_EQ(result["params"], params);
  EXPECT_EQ(call({{"method", "ping"}, {"params", Json::object()}}), (Json{{"pong", true}}));
}

TEST_F(EngineRequestCommand, ArgumentErrorsComeBeforeAnything) {
  struct Case {
    Json args;
    std::string error;
  };
  // The first row lacks both keys and the error names method, so method is read before params. The
  // second names a host-only method, yet the missing params are reported instead of not_permitted.
  const Case cases[] = {
      {Json::object(),
       "invalid args `method` for command `engine_request`: command engine_request missing "
       "required key method"},
      {{{"method", "privacy.restore"}},
       "invalid args `params` for command `engine_request`: command engine_request missing "
       "required key params"},
      {{{"method", 5}, {"params", nullptr}},
       "invalid args `method` for command `engine_request`: invalid type: integer `5`, "
       "expected a string"},
  };
  for (const Case& c : cases) {
    try {
      call(c.args);
      ADD_FAILURE() << c.args.dump();
    } catch (const ArgumentError& e) {
      // Only ArgumentError is caught, so a CommandError from a later stage would escape and fail
      // the test.
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  EXPECT_FALSE(state_->engine.runningPid().has_value());
}

TEST_F(EngineRequestCommand, EngineErrorsKeepTheirCodes) {
  try {
    // Nothing is installed in this test and ping is a permitted method, so the error comes from
    // looking for the engine, and its code must reach the caller unchanged.
    call({{"method", "ping"}, {"params", Json::object()}});
    ADD_FAILURE() << "answered without an engine";
  } catch (const CommandError& e) {
    EXPECT_EQ(commandErrorJson(e),
              (Json{{"code", "engine_not_installed"}, {"message", kNotInstalled}}));
  }
}

TEST_F(EngineRequestCommand, ReachesTheRealEngine) {
  const fs::path real = binDir() / "tessaline-engine";
  if (!fs::exists(real)) GTEST_SKIP() << "tessaline-engine is not built in " << binDir();
  // The build puts the engine beside the host's executable, where the host looks first.
  state_->executableDir = binDir();
  // The link itself has no time limit, so an engine that holds its replies back (buffering
  // its input or its output) would hang this test: after a generous wait it is killed,
  // which ends the request, and the test fails.
  auto pings = std::async(std::launch::async, [&] {
    Json first = call({{"method", "ping"}, {"params", Json::object()}});
    // The second ping shows that the engine keeps reading after its first reply.
    Json second = call({{"method", "ping"}, {"params", Json::object()}});
    return Json::array({first, second});
  });
  if (pings.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
    ADD_FAILURE() << "the real engine did not answer two pings on its pipe within 30 s";
    // The engine may have gone by now, so the pid is checked first. Without the kill, get() below
    // would wait for as long as the engine stayed silent.
    if (auto pid = state_->engine.runningPid()) ::kill(*pid, SIGKILL);
  }
  try {
    // A CommandError thrown on the other thread comes out here, including the one that follows the
    // kill, and is recorded with its code and message.
    Json replies = pings.get();
    EXPECT_EQ(replies[0]["pong"], true);
    EXPECT_EQ(replies[1]["pong"], true);
  } catch (const CommandError& e) {
    ADD_FAILURE() << e.code << ": " << e.message;
  }
}

}  // namespace
}  // namespace tessaline::engine_testing
