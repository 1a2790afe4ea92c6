// The engine's memory key: made once in the key store, handed to the real engine in its own
// environment, and never remade over memory that is already on disk.
#include <cstdlib>

#include "engine/engine_environment.hpp"
#include "engine_fixture.hpp"
#include "platform/key_store_memory.hpp"

namespace tessaline::engine_testing {
namespace {

class EngineMemoryKey : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (!fs::exists(binDir() / "tessaline-engine")) {
      GTEST_SKIP() << "tessaline-engine is not built in " << binDir();
    }
    dataDir_ = root_ / "data";
    fs::create_directories(dataDir_);
    restartHost();
  }

  // A new host (and so a new engine) over the same key store and data folder.
  void restartHost() {
    state_ = std::make_unique<AppState>();
    state_->executableDir = binDir();
    state_->engine.setEnvironment([this] { return engineEnvironment(keys_, dataDir_); });
  }

  std::optional<std::string> storedKey() {
    auto it = keys_.items.find({"Tessaline", "engine-memory-key"});
    if (it == keys_.items.end()) return std::nullopt;
    return std::string(it->second.begin(), it->second.end());
  }

  Json remember(const std::string& content) {
    return request("memory.remember", {{"content", content}, {"workspaceId", nullptr}});
  }

  MemoryKeyStore keys_;
  fs::path dataDir_;
};

TEST_F(EngineMemoryKey, MadeOnceAndMemoryOutlivesTheEngine) {
  remember("The client prefers plain English summaries.");
  const std::optional<std::string> key = storedKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->size(), 64u);
  EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(fs::exists(dataDir_ / "engine-memory.db"));
  // The key went to the engine alone: nothing the host starts later inherits it.
  EXPECT_EQ(std::getenv("TESSALINE_ENGINE_MEMORY_KEY"), nullptr);

  restartHost();
  const Json found = request("memory.search", {{"text", "plain English"}});
  EXPECT_EQ(storedKey(), key);
  ASSERT_TRUE(found.dump().find("plain English summaries") != std::string::npos) << found.dump();
}

TEST_F(EngineMemoryKey, NoNewKeyOverMemoryAlreadyOnDisk) {
  struct Case {
    const char* name;
    void (*spoil)(MemoryKeyStore&);
  };
  const Case cases[] = {
      {"key removed", [](MemoryKeyStore& store) { store.items.clear(); }},
      {"key damaged",
       [](MemoryKeyStore& store) {
         store.items[{"Tessaline", "engine-memory-key"}] = Bytes{'n', 'o', 't', '-', 'h', 'e', 'x'};
       }},
      {"store failing", [](MemoryKeyStore& store) { store.failFind = true; }},
  };
  remember("Filed under the original key.");
  const std::optional<std::string> original = storedKey();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys_ = MemoryKeyStore{};
    keys_.items[{"Tessaline", "engine-memory-key"}] = Bytes(original->begin(), original->end());
    c.spoil(keys_);
    const auto before = keys_.items;
    restartHost();
    const CommandError refused = failure("memory.search", {{"text", "original"}});
    EXPECT_EQ(refused.code, "engine_error");
    EXPECT_NE(refused.message.find("locked"), std::string::npos) << refused.message;
    EXPECT_EQ(keys_.items, before);
    EXPECT_TRUE(fs::exists(dataDir_ / "engine-memory.db"));
  }
}

}  // namespace
}  // namespace tessaline::engine_testing
