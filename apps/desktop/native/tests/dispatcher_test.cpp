// The dispatcher's rules: exact argument errors, unknown commands, where commands run.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "app_state.hpp"
#include "base/json_depth.hpp"
#include "commands/dispatcher.hpp"
#include "common/worker_pool.hpp"

namespace tessaline {
namespace {

// Runs commands through a real dispatcher and checks what the reply callback receives. Probe
// commands are declared in a copy of the host's table and given small handlers in the registry, so
// argument reading, threading and failures can be tested apart from the real commands. Each call
// is turned into an Outcome, which pairs the success flag with the value. Refused arguments and
// unknown commands come back as plain strings, while failures inside a command come back as
// objects with a code.
struct Outcome {
  bool ok = false;
  Json value;
};

// The host's table with four probe commands added.
const BridgeContract& probeContract() {
  // Built once on first use, so every test shares the same table and the returned reference stays
  // valid.
  static const BridgeContract contract = [] {
    BridgeContract out = bridgeContract();
    const BridgeContract probes = parseBridgeContract(Json::parse(R"({
      "records": {}, "engineMethods": [], "commands": [
        {"name": "probe", "runs": "Sync", "result": "any",
         "args": {"text": "text", "optional": "text?", "flag": "flag?", "list": "text[]"}},
        {"name": "task_probe", "runs": "Task", "args": {}, "result": "integer"},
        {"name": "record_probe", "runs": "Sync", "args": {"record": "Probe"}, "result": "text"},
        {"name": "crash", "runs": "Sync", "args": {}, "result": "nothing"}]})"));
    // Only the commands are merged, which suffices because the probes declare no records or engine
    // methods.
    out.commands.insert(out.commands.end(), probes.commands.begin(), probes.commands.end());
    return out;
  }();
  return contract;
}

class DispatcherTest : public ::testing::Test {
 protected:
  // Waits for the reply, so Sync and Task commands look the same to a test. The callback may hold
  // the promise by reference because this function does not return before the value is set. A
  // second reply would throw, since a promise can be set only once.
  Outcome call(const std::string& name, Json args) {
    std::promise<Outcome> done;
    auto future = done.get_future();
    dispatcher.dispatch(name, std::move(args), [&](bool ok, Json v) { done.set_value({ok, v}); });
    return future.get();
  }

  AppState state;
  WorkerPool pool{2};
  // The table only declares the probes; their handlers have to be added here under the same names.
  Registry registry = [] {
    Registry r = buildRegistry(probeContract());
    // Echoes one argument of each declared kind. A missing optional text becomes null and a
    // missing flag becomes false, so defaults can be seen in the reply.
    r.add("probe", [](AppState&, const Args& a) -> Json {
      Json out = Json::object();
      out["text"] = a.text("text");
      out["optional"] = a.optText("optional") ? Json(*a.optText("optional")) : Json();
      out["flag"] = a.optFlag("flag").value_or(false);
      out["list"] = a.textList("list");
      return out;
    });
    // Returns a hash of the thread it runs on, which the test compares with its own thread's.
    r.add("task_probe", [](AppState&, const Args&) -> Json {
      return std::hash<std::thread::id>{}(std::this_thread::get_id());
    });
    r.add("record_probe", [](AppState&, const Args& a) -> Json {
      return a.record("record", [](const RecordReader& rr) { return Json(rr.text("name")); });
    });
    // Throws an ordinary exception rather than a command error, to reach the dispatcher's handling
    // of unexpected failures.
    r.add("crash", [](AppState&, const Args&) -> Json { throw std::runtime_error("x"); });
    return r;
  }();
  // Declared last because members are initialised in declaration order and this one is built from
  // the three above.
  Dispatcher dispatcher{state, registry, pool};
};

TEST_F(DispatcherTest, ReadsArgumentsAndIgnoresUnnamedMembers) {
  Outcome o =
      call("probe", {{"text", "a"}, {"optional", nullptr}, {"list", {"x", "y"}}, {"extra", 1}});
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.value,
            (Json{{"text", "a"}, {"optional", nullptr}, {"flag", false}, {"list", {"x", "y"}}}));
}

TEST_F(DispatcherTest, ArgumentErrorsArePlainStringsNamingTheFirstBadArgument) {
  struct Case {
    Json args;
    std::string error;
  };
  // In the first case both text and list are missing, and only text is reported because it comes
  // first in the table. The list case shows that elements are checked too: "x" passes and the 1
  // after it is named in the error.
  const std::vector<Case> cases = {
      {Json::object(),
       "invalid args `text` for command `probe`: command probe missing required key text"},
      {{{"text", 5}, {"list", Json::array()}},
       "invalid args `text` for command `probe`: invalid type: integer `5`, expected a string"},
      {{{"text", "a"}, {"optional", true}, {"list", Json::array()}},
       "invalid args `optional` for command `probe`: invalid type: boolean `true`, expected a "
       "string"},
      {{{"text", "a"}, {"list", {"x", 1}}},
       "invalid args `list` for command `probe`: invalid type: integer `1`, expected a string"},
      {{{"text", "a"}, {"flag", "yes"}, {"list", Json::array()}},
       "invalid args `flag` for command `probe`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const Case& c : cases) {
    Outcome o = call("probe", c.args);
    EXPECT_FALSE(o.ok) << c.args;
    EXPECT_EQ(o.value, Json(c.error)) << c.args;
  }
}

TEST_F(DispatcherTest, AnArgumentNestedTooDeeplyIsRefusedAsThatArgumentInTableOrder) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Parsing has to yield a value even for this depth, so that the dispatcher can word the refusal
  // and name the argument.
  const auto read = [](const std::string& text) {
    return base::parseJson<Json>(text, {.markAtDepth = 1}).value;
  };
  EXPECT_EQ(call("probe", read(R"({"text":"a","list":)" + deep + "}")).value,
            Json("invalid args `list` for command `probe`: nested more than 256 levels deep"));
  // An earlier argument's error still comes first, and an unknown command before any argument.
  EXPECT_EQ(call("probe", read(R"({"list":)" + deep + "}")).value,
            Json("invalid args `text` for command `probe`: command probe missing required key "
                 "text"));
  EXPECT_EQ(call("no_such", read(R"({"a":)" + deep + "}")).value,
            Json("Command no_such not found"));
}

TEST_F(DispatcherTest, RecordArgumentsReportTheirMissingMember) {
  // A missing argument is reported as a required key of the command, whereas a member missing
  // inside the record is reported as a field. Both messages still name the argument `record`.
  EXPECT_EQ(call("record_probe", Json::object()).value,
            Json("invalid args `record` for command `record_probe`: command record_probe missing "
                 "required key record"));
  EXPECT_EQ(call("record_probe", {{"record", Json::object()}}).value,
            Json("invalid args `record` for command `record_probe`: missing field `name`"));
  EXPECT_EQ(call("record_probe", {{"record", "x"}}).value,
            Json("invalid args `record` for command `record_probe`: invalid type: string \"x\", "
                 "expected a map"));
  EXPECT_EQ(call("record_probe", {{"record", {{"name", "n"}}}}).value, Json("n"));
}

TEST_F(DispatcherTest, UnknownCommandsAndCaseDifferencesAreNotFound) {
  // The first two differ from a real command only in case, so names must match exactly. The empty
  // name gets the same message, with nothing between its two spaces.
  for (const char* name : {"Global_scope_name", "GLOBAL_SCOPE_NAME", "nothing_here", ""}) {
    Outcome o = call(name, Json::object());
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.value, Json(std::string("Command ") + name + " not found"));
  }
}

TEST_F(DispatcherTest, GlobalScopeNameAnswersGlobalWhateverTheArguments) {
  EXPECT_EQ(call("global_scope_name", {{"x", 1}}).value, Json("global"));
  // Even an array in place of the argument object is accepted, as this command reads no arguments.
  EXPECT_EQ(call("global_scope_name", Json::array()).value, Json("global"));
}

TEST_F(DispatcherTest, TasksRunOnAWorkerAndSyncCommandsOnTheCaller) {
  Outcome o = call("task_probe", Json::object());
  ASSERT_TRUE(o.ok);
  EXPECT_NE(o.value.get<std::size_t>(), std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

TEST_F(DispatcherTest, AReadOutsideTheTableFailsTheCallAsTheHostsOwnFault) {
  // A separate registry, because the fixture's already has a handler for crash.
  Registry r(probeContract());
  // The table gives crash no arguments, so this read fails even though the caller does send a
  // member of that name.
  r.add("crash", [](AppState&, const Args& a) -> Json { return a.text("undeclared"); });
  Dispatcher d{state, std::move(r), pool};
  std::optional<Outcome> o;
  d.dispatch("crash", {{"undeclared", "x"}}, [&](bool ok, Json v) { o = Outcome{ok, v}; });
  // Can be checked straight after dispatch because crash is a Sync command and replies before
  // dispatch returns.
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->ok);
  EXPECT_EQ(o->value["code"], "vault_error");
}

TEST_F(DispatcherTest, AnUnexpectedFailureStillRepliesWithACommandError) {
  Outcome o = call("crash", Json::object());
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.value["code"], "vault_error");
}

TEST_F(DispatcherTest, StorageCommandsWithoutAnOpenVaultSayItIsNotOpen) {
  // The fixture's state never opens a vault, so a command that needs storage must reply with an
  // error object.
  Outcome o = call("workspace_list", Json::object());
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.value["code"], "vault_error");
}

}  // namespace
}  // namespace tessaline
