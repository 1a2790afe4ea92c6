// Context packs, memory and summaries through the real engine binary over its pipes, with the
// memory file in a temporary data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string randomHex(int n) {
  std::random_device rd;
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back("0123456789abcdef"[rd() % 16]);
  return out;
}

// A missing file gives an empty string, so callers check for that before they look for absent
// text. Reading to the end also works for /proc files, which report a size of 0.
std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One running engine with its data folder, and its memory key handed over on descriptor 3 the
// way the host does (none when `memoryKey` is empty).
class Engine {
 public:
  Engine(const fs::path& dataDir, const std::string& memoryKey) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      // Settings of the surrounding shell must not reach the engine under test.
      if (std::string(*e).rfind("TESSALINE_ENGINE_", 0) != 0) env.emplace_back(*e);
    }
    env.push_back("TESSALINE_ENGINE_DATA_DIR=" + dataDir.string());
    if (!memoryKey.empty()) env.push_back("TESSALINE_ENGINE_MEMORY_KEY_FD=3");
    std::vector<char*> envp;
    // These pointers refer to the strings in `env`, which must not change again before the spawn.
    // The list has to end with a null pointer.
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    int in[2];
    int out[2];
    int key[2];
    // Close-on-exec keeps the test's own pipe ends out of the engine. If the engine inherited the
    // write end of its input, it would never see that input close. The copies made by dup2 do not
    // carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(key, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe");
    }
    const std::string keyLine = memoryKey + "\n";
    // Written before any reader exists, which works because one short line fits in the pipe's
    // buffer.
    if (!memoryKey.empty() && write(key[1], keyLine.data(), keyLine.size()) < 0) {
      throw std::runtime_error("key pipe");
    }
    // The reader then meets the end of the data right after the key line.
    close(key[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Comes last because an earlier pipe end may itself be number 3; by now it has been copied to
    // its place.
    if (!memoryKey.empty()) posix_spawn_file_actions_adddup2(&actions, key[0], 3);
    char* argv[] = {const_cast<char*>(TESSALINE_ENGINE_BIN), nullptr};
    if (posix_spawn(&pid_, TESSALINE_ENGINE_BIN, &actions, nullptr, argv, envp.data()) != 0) {
      throw std::runtime_error("spawn");
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the engine's ends, so a read here reports the end of output once the
    // engine is gone.
    close(in[0]);
    close(out[1]);
    close(key[0]);
    // Requests go through a buffered stream, but replies use the plain descriptor, since poll
    // cannot see what a stream has already buffered.
    to_ = fdopen(in[1], "w");
    fromFd_ = out[0];
  }
  ~Engine() { stop(); }

  pid_t pid() const { return pid_; }

  // The reply line for one request. An engine that stays silent for a minute fails the test
  // instead of hanging it.
  Json request(const std::string& method, const Json& params) {
    // Ids start at 1, so the default of 0 used below for a reply without an id never matches.
    const int id = ++counter_;
    const std::string line = Json{{"id", id}, {"method", method}, {"params", params}}.dump() + "\n";
    fwrite(line.data(), 1, line.size(), to_);
    fflush(to_);
    for (;;) {
      // Lines left from an earlier read are used up before waiting for more.
      const std::size_t nl = buffered_.find('\n');
      if (nl == std::string::npos) {
        pollfd p{fromFd_, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) throw std::runtime_error("the engine did not answer");
        char chunk[65536];
        const ssize_t n = read(fromFd_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("the engine closed its output");
        buffered_.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      // Parsing does not throw here: lines that are not JSON, or that carry another id, are
      // dropped and the wait goes on.
      const Json parsed = Json::parse(buffered_.substr(0, nl), nullptr, false);
      buffered_.erase(0, nl + 1);
      if (!parsed.is_discarded() && parsed.is_object() && parsed.value("id", 0) == id)
        return parsed;
    }
  }
  // For calls that must succeed. A failure is recorded with the whole reply, and the test
  // continues with whatever result there was.
  Json result(const std::string& method, const Json& params) {
    const Json reply = request(method, params);
    EXPECT_TRUE(reply.value("ok", false)) << method << ": " << reply.dump();
    return reply.value("result", Json());
  }

  // Closes the input and waits for the engine to end on its own.
  int stop() {
    if (pid_ <= 0) return 0;
    fclose(to_);
    close(fromFd_);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Makes a second call harmless, so a test may stop the engine before the destructor does.
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = 0;
  FILE* to_ = nullptr;
  int fromFd_ = -1;
  std::string buffered_;
  int counter_ = 0;
};

// Folder and key stay the same within a test, so a second engine opens what the first one wrote.
// The first has to end before that, which the inner blocks in the tests ensure.
class ContextProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessaline-engine-ctx-" + randomHex(12));
    key_ = randomHex(64);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::vector<std::string> contents(const Json& searchResult) {
    std::vector<std::string> out;
    for (const auto& m : searchResult["memories"]) out.push_back(m["content"]);
    return out;
  }

  fs::path dir_;
  std::string key_;
};

TEST_F(ContextProtocolTest, MemoriesSurviveARestartEncryptedAndStayInTheirScope) {
  {
    Engine engine(dir_, key_);
    // Storing the same content twice must leave one memory observed twice, as checked after the
    // restart.
    for (int i = 0; i < 2; ++i) {
      engine.result("memory.remember", {{"content", "Harbour lease renews in June."},
                                        {"workspaceId", "ws-harbour"},
                                        {"source", "chat"},
                                        {"confidence", 0.9}});
    }
    const Json global = engine.result("memory.remember", {{"content", "I am a tax adviser."},
                                                          {"workspaceId", nullptr},
                                                          {"source", "chat"},
                                                          {"confidence", 0.9}});
    engine.result("memory.pin", {{"memoryId", global["memory"]["id"]}, {"pinned", true}});
    // The engine has to finish before its file is read from disk.
    EXPECT_EQ(engine.stop(), 0);
  }
  const std::string onDisk = fileBytes(dir_ / "engine-memory.db");
  // Without this check the searches below would also pass on a missing file.
  ASSERT_FALSE(onDisk.empty());
  EXPECT_EQ(onDisk.find("Harbour"), std::string::npos);
  // A plain SQLite file begins with this text, so its absence shows that the header is encrypted
  // as well as the content.
  EXPECT_EQ(onDisk.find("SQLite format 3"), std::string::npos);

  Engine engine(dir_, key_);
  const Json listed = engine.result("memory.search", {{"text", ""}, {"limit", 50}});
  ASSERT_EQ(contents(listed),
            (std::vector<std::string>{"I am a tax adviser.", "Harbour lease renews in June."}));
  EXPECT_TRUE(listed["memories"][0]["pinned"].get<bool>());
  EXPECT_EQ(listed["memories"][1]["observationCount"], 2);
  EXPECT_EQ(listed["memories"][1]["workspaceId"], "ws-harbour");

  const auto pack = [&](const Json& scope) {
    return engine
        .result("context.build", {{"query", "When does the harbour lease renew?"},
                                  {"workspaceId", scope}})["pack"]["rendered"]
        .get<std::string>();
  };
  EXPECT_NE(pack("ws-harbour").find("Harbour lease renews in June."), std::string::npos);
  // The question says "harbour lease" in lower case, so only the memory can supply the capital.
  EXPECT_EQ(pack(nullptr).find("Harbour lease"), std::string::npos);
  EXPECT_NE(pack(nullptr).find("I am a tax adviser."), std::string::npos);
  EXPECT_EQ(pack("ws-other").find("Harbour lease"), std::string::npos);
}

TEST_F(ContextProtocolTest, ForgetWorkspaceRemovesOnlyThatWorkspaceForGood) {
  {
    Engine engine(dir_, key_);
    for (const auto& [content, scope] : std::vector<std::pair<std::string, Json>>{
             {"a1", "ws-a"}, {"a2", "ws-a"}, {"b1", "ws-b"}, {"g1", nullptr}}) {
      engine.result("memory.remember",
                    {{"content", content}, {"workspaceId", scope}, {"source", "chat"}});
    }
    EXPECT_EQ(engine.result("memory.forgetWorkspace", {{"workspaceId", "ws-a"}})["forgotten"], 2);
  }
  // A new process reads the file again, so the removal is shown to have reached the disk.
  Engine engine(dir_, key_);
  EXPECT_EQ(contents(engine.result("memory.search", {{"text", ""}, {"limit", 10}})),
            (std::vector<std::string>{"g1", "b1"}));
}

TEST_F(ContextProtocolTest, BuildsAPackWithItsVerdictAndAnswersBadInputWithSentences) {
  Engine engine(dir_, key_);
  const Json built = engine.result(
      "context.build",
      {{"query", "Which supplier delivers the steel?"},
       {"workspaceId", nullptr},
       {"documentContext",
        {"The canteen menu changes weekly.", "Steel is delivered by [ORG_002] every Monday."}}});
  const std::string rendered = built["pack"]["rendered"];
  EXPECT_EQ(rendered.rfind("# SYSTEM INSTRUCTIONS\n", 0), 0u);
  EXPECT_TRUE(rendered.ends_with("# CURRENT TASK\nWhich supplier delivers the steel?"));
  // The document about steel was given second but has to come first, because it matches the
  // question.
  EXPECT_LT(rendered.find("[ORG_002] every Monday"), rendered.find("canteen"));
  EXPECT_GT(built["pack"]["tokenEstimate"].get<int>(), 0);
  const Json& verdict = built["verification"];
  EXPECT_EQ(verdict["outcome"], "allowed") << verdict.dump();
  EXPECT_TRUE(verdict["mayTransmit"].get<bool>());
  EXPECT_TRUE(verdict["message"].is_string());

  const Json summary = engine.result(
      "summary.text",
      {{"text", "Steel arrives on Monday. Steel is checked on arrival. Lunch."}, {"sentences", 1}});
  // The first two sentences share "Steel", while "Lunch" shares nothing and scores 0, so it cannot
  // win.
  EXPECT_EQ(summary["summary"], "Steel arrives on Monday.");

  for (const auto& [method, params] : std::vector<std::pair<std::string, Json>>{
           {"memory.forget", {{"memoryId", "missing"}}},
           {"context.build", {{"query", std::string(300000, 'q')}, {"workspaceId", nullptr}}},
           {"memory.remember", {{"content", "no scope"}}}}) {
    // Uses request instead of result, since a refusal is the expected answer.
    const Json reply = engine.request(method, params);
    EXPECT_FALSE(reply["ok"].get<bool>()) << method;
    EXPECT_FALSE(reply["error"]["message"].get<std::string>().empty());
  }
  // The engine still answers after the refusals. A limit of 0 is treated as 1, so an empty list
  // means the refused memory was not stored.
  EXPECT_EQ(engine.result("memory.search", {{"text", ""}, {"limit", 0}})["memories"].size(), 0u);
}

TEST_F(ContextProtocolTest, TheKeyArrivesOnItsDescriptorAndWithoutItNothingIsWritten) {
  {
    Engine engine(dir_, key_);
    engine.result("memory.remember",
                  {{"content", "kept"}, {"workspaceId", nullptr}, {"source", "chat"}});
    // Linux shows a process's starting environment here. Finding the data folder variable proves
    // that the file was read, which gives the missing key its meaning.
    const std::string environment = fileBytes("/proc/" + std::to_string(engine.pid()) + "/environ");
    EXPECT_NE(environment.find("TESSALINE_ENGINE_DATA_DIR"), std::string::npos);
    EXPECT_EQ(environment.find(key_), std::string::npos);
  }
  // The same key opens the memory again: it was the key, whole, that arrived.
  {
    Engine engine(dir_, key_);
    const Json found = engine.result("memory.search", {{"text", "kept"}, {"limit", 5}});
    EXPECT_EQ(contents(found), std::vector<std::string>{"kept"});
  }
  // Clears the folder, so a memory file found later could only come from the engine without a key.
  fs::remove_all(dir_);
  // An empty key also leaves out the variable that names the descriptor.
  Engine locked(dir_, "");
  const Json reply = locked.request(
      "memory.remember", {{"content", "secret"}, {"workspaceId", nullptr}, {"source", "chat"}});
  EXPECT_FALSE(reply["ok"].get<bool>());
  EXPECT_NE(reply["error"]["message"].get<std::string>().find("no key"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "engine-memory.db"));
  const Json built = locked.result("context.build", {{"query", "Hello"}, {"workspaceId", nullptr}});
  // The pack is still built, with the unavailable memory reported as one degraded part.
  EXPECT_EQ(built["degraded"].size(), 1u);
}

}  // namespace
