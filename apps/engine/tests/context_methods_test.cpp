// The context, memory and summary methods through the method table, with a real memory file.
#include "context/context_methods.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/json_params.hpp"
#include "memory/memory_methods.hpp"
#include "summary/summary_methods.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each digit is one draw. Twelve digits keep the folders of parallel runs apart, and 64 make a
// memory key.
std::string randomHex(int n) {
  std::random_device rd;
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back("0123456789abcdef"[rd() % 16]);
  return out;
}

// Holds a method table with memory, summary and context methods over a fresh folder per test. The
// verifier is a stand-alone lambda that allows everything and records the text it was given, so
// tests can compare that text with the returned pack.
class ContextMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessaline-ctx-" + randomHex(12));
    useMemory(MemorySettings{dir_ / "data", randomHex(64)});
  }
  // remove_all accepts a path that was never created, so tests that write nothing need no special
  // case.
  void TearDown() override { fs::remove_all(dir_); }

  // Can be called again inside a test to change the settings. The table is cleared first, and the
  // memory and context methods share one MemoryAccess, so a pack is built from what
  // "memory.remember" stored.
  void useMemory(MemorySettings settings) {
    table_.clear();
    const auto memory = std::make_shared<MemoryAccess>(std::move(settings));
    addMemoryMethods(table_, memory);
    addSummaryMethods(table_);
    addContextMethods(table_, memory, [this](std::string_view rendered) {
      lastVerified_ = std::string(rendered);
      return verdict("allowed", true, "fine");
    });
  }
  Json call(const std::string& method, const Json& params) { return table_.at(method)(params); }
  // A null scope stands for memories that belong to no workspace.
  std::string rendered(const Json& scope, const std::string& query = "What do we know?") {
    return call("context.build", {{"query", query}, {"workspaceId", scope}})["pack"]["rendered"];
  }
  void remember(const std::string& content, const Json& scope) {
    call("memory.remember",
         {{"content", content}, {"workspaceId", scope}, {"source", "chat"}, {"confidence", 0.9}});
  }

  fs::path dir_;
  MethodTable table_;
  std::string lastVerified_;
};

// Isolation holds in both directions: global packs leave out workspace memories, and workspace
// packs leave out global ones. The questions ask about the stored facts on purpose, so relevance
// alone would bring them in.
TEST_F(ContextMethodsTest, AWorkspaceMemoryNeverReachesAnotherScopesPack) {
  remember("Acme's renewal date is in June.", "ws-acme");
  remember("Beta pays in euros.", "ws-beta");
  remember("I work as a solicitor.", nullptr);

  const std::string global = rendered(nullptr, "When is the renewal date? Which currency?");
  EXPECT_NE(global.find("I work as a solicitor."), std::string::npos);
  // The question is part of the pack, so these checks look for words it does not contain.
  EXPECT_EQ(global.find("Acme"), std::string::npos);
  EXPECT_EQ(global.find("Beta pays"), std::string::npos);

  const std::string acme = rendered("ws-acme", "When is the renewal date? Which currency?");
  EXPECT_NE(acme.find("Acme's renewal date is in June."), std::string::npos);
  EXPECT_EQ(acme.find("Beta pays"), std::string::npos);
  EXPECT_EQ(acme.find("solicitor"), std::string::npos);

  const std::string other = rendered("ws-other", "renewal date currency solicitor");
  // This query itself contains "solicitor", so the missing section heading is the proof here.
  EXPECT_EQ(other.find("# MEMORY"), std::string::npos);
}

// The empty second document must be accepted, not refused.
TEST_F(ContextMethodsTest, BuildReturnsThePackItsEstimateAndTheVerdictOfThatText) {
  const Json built =
      call("context.build", {{"query", "Who signed the lease?"},
                             {"workspaceId", nullptr},
                             {"documentContext", {"The lease was signed by [PERSON_001].", ""}}});
  const std::string text = built["pack"]["rendered"];
  EXPECT_TRUE(text.ends_with("# CURRENT TASK\nWho signed the lease?"));
  EXPECT_NE(text.find("signed by [PERSON_001]"), std::string::npos);
  EXPECT_GT(built["pack"]["tokenEstimate"].get<int>(), 50);
  EXPECT_EQ(built["verification"]["outcome"], "allowed");
  // The verdict is only worth something if the verifier saw exactly the text that is returned.
  EXPECT_EQ(lastVerified_, text);
  EXPECT_EQ(built["degraded"], Json::array());

  // No verifier means nothing could be checked: the pack may not leave.
  MethodTable bare;
  // Null memory and null verifier: a pack is still built, but its verdict blocks it, and searching
  // memory throws.
  addContextMethods(bare, nullptr, nullptr);
  addMemoryMethods(bare, nullptr);
  const Json unchecked = bare.at("context.build")({{"query", "Hello"}, {"workspaceId", nullptr}});
  EXPECT_EQ(unchecked["verification"]["outcome"], "blocked");
  EXPECT_FALSE(unchecked["verification"]["mayTransmit"].get<bool>());
  EXPECT_THROW(bare.at("memory.search")(Json::object()), MethodError);
}

// Covers missing, wrongly typed, blank, overlong and unknown values. Either error type is
// accepted, but its message must end with a full stop; any other exception fails the test.
TEST_F(ContextMethodsTest, BadParametersGetASentence) {
  const std::vector<std::pair<std::string, Json>> cases = {
      {"context.build", {{"workspaceId", nullptr}}},
      {"context.build", {{"query", "q"}}},
      {"context.build", {{"query", "q"}, {"workspaceId", 7}}},
      {"context.build", {{"query", "q"}, {"workspaceId", ""}}},
      {"context.build", {{"query", "q"}, {"workspaceId", nullptr}, {"documentContext", "x"}}},
      {"context.build", {{"query", "q"}, {"workspaceId", nullptr}, {"documentContext", {1}}}},
      {"context.build", Json::array()},
      {"memory.remember", {{"content", "x"}}},
      {"memory.remember", {{"content", 3}, {"workspaceId", nullptr}}},
      {"memory.remember", {{"content", "x"}, {"workspaceId", nullptr}, {"confidence", "high"}}},
      {"memory.remember",
       {{"content", "x"}, {"workspaceId", nullptr}, {"source", std::string(300, 's')}}},
      {"memory.search", {{"limit", "ten"}}},
      {"memory.pin", {{"memoryId", "nope"}, {"pinned", true}}},
      {"memory.pin", {{"memoryId", "nope"}}},
      {"memory.edit", {{"memoryId", "nope"}, {"content", "x"}}},
      {"memory.forget", {{"memoryId", "nope"}}},
      {"memory.forget", Json::object()},
      {"memory.forgetWorkspace", {{"workspaceId", nullptr}}},
      {"summary.text", {{"sentences", 2}}},
  };
  for (const auto& [method, params] : cases) {
    try {
      call(method, params);
      // Reached only when the call did not throw. It records the failure without stopping, so the
      // remaining cases still run.
      ADD_FAILURE() << method << " accepted " << params.dump();
    } catch (const MethodError& e) {
      EXPECT_TRUE(std::string(e.what()).ends_with(".")) << e.what();
    } catch (const base::ParamError& e) {  // a parameter the shared readers refused
      EXPECT_TRUE(std::string(e.what()).ends_with(".")) << e.what();
    }
  }
}

// Without search text the newest memory comes first, until a pin lifts an older one above it.
TEST_F(ContextMethodsTest, SearchListsPinnedAndRecentFirstWithAClampedLimit) {
  for (int i = 0; i < 5; ++i) remember("note " + std::to_string(i), nullptr);
  const Json listed = call("memory.search", {{"text", ""}, {"limit", 50}})["memories"];
  // Has to stop the test on failure, because listed[4] is read below.
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[0]["content"], "note 4");
  const std::string oldest = listed[4]["id"];
  call("memory.pin", {{"memoryId", oldest}, {"pinned", true}});
  // Text of blanks only lists memories just as empty text does.
  EXPECT_EQ(call("memory.search", {{"text", "  "}, {"limit", 2}})["memories"][0]["id"], oldest);

  // Zero and negative limits are raised to 1, and 1e300 must be brought into range without
  // upsetting the conversion to an integer.
  EXPECT_EQ(call("memory.search", {{"text", ""}, {"limit", 0}})["memories"].size(), 1u);
  EXPECT_EQ(call("memory.search", {{"text", ""}, {"limit", -3}})["memories"].size(), 1u);
  EXPECT_EQ(call("memory.search", {{"text", ""}, {"limit", 1e300}})["memories"].size(), 5u);
  EXPECT_EQ(call("memory.search", Json::object())["memories"].size(), 5u);

  const Json record = listed[0];
  for (const char* key : {"id", "content", "workspaceId", "pinned", "observationCount", "source"}) {
    EXPECT_TRUE(record.contains(key)) << key;
  }
  EXPECT_TRUE(record["workspaceId"].is_null());
  EXPECT_EQ(record["source"], "chat");
}

// Two of the four memories go. The other two, one of them global, come back newest first.
TEST_F(ContextMethodsTest, ForgetWorkspaceThroughTheTable) {
  remember("a", "ws-a");
  remember("b", "ws-a");
  remember("c", "ws-b");
  remember("d", nullptr);
  EXPECT_EQ(call("memory.forgetWorkspace", {{"workspaceId", "ws-a"}})["forgotten"], 2);
  std::vector<std::string> left;
  const Json all = call("memory.search", {{"text", ""}, {"limit", 10}});
  for (const auto& m : all["memories"]) {
    left.push_back(m["content"]);
  }
  EXPECT_EQ(left, (std::vector<std::string>{"d", "c"}));
}

// Storing fails when either the key or the data folder is absent, while building a pack only
// reports one degraded part and goes on.
TEST_F(ContextMethodsTest, WithoutAKeyNothingIsWrittenAndPacksStillBuild) {
  const fs::path data = dir_ / "locked";
  useMemory(MemorySettings{data, std::nullopt});
  // A try block instead of EXPECT_THROW, because the message has to be checked too.
  try {
    remember("secret", nullptr);
    ADD_FAILURE() << "remembered without a key";
  } catch (const MethodError& e) {
    EXPECT_NE(std::string(e.what()).find("no key"), std::string::npos) << e.what();
  }
  // The refusal must come before the file is created.
  EXPECT_FALSE(fs::exists(data / kMemoryFileName));
  const Json built = call("context.build", {{"query", "Hello"}, {"workspaceId", nullptr}});
  EXPECT_EQ(built["degraded"].size(), 1u);
  EXPECT_TRUE(built["pack"]["rendered"].get<std::string>().ends_with("Hello"));

  // The opposite case: a key is given but no folder.
  useMemory(MemorySettings{std::nullopt, randomHex(64)});
  EXPECT_THROW(remember("secret", nullptr), MethodError);
}

TEST_F(ContextMethodsTest, SummaryTextClampsTheSentenceCount) {
  const std::string text = "One fact here. Two facts here. Three facts here. Four facts here.";
  // summarise returns nothing for a count of 0, so a non-empty answer shows that the count was
  // raised to 1.
  EXPECT_EQ(call("summary.text", {{"text", text}, {"sentences", 0}})["summary"]
                    .get<std::string>()
                    .size() > 0,
            true);
  // All four sentences fit under the upper bound. They are separated by single spaces, so joining
  // them again gives the exact input.
  EXPECT_EQ(call("summary.text", {{"text", text}, {"sentences", 1000000}})["summary"], text);
  EXPECT_EQ(call("summary.text", {{"text", ""}})["summary"], "");
}

}  // namespace
}  // namespace engine
