// The engine's memory key: made once in the key store, handed to the real engine on a pipe of
// its own (never through an environment), and never remade over memory already on disk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/engine_environment.hpp"
#include "engine_fixture.hpp"
#include "system/key_store_memory.hpp"

namespace tessaline::engine_testing {
namespace {

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The descriptors above standard error that a program started by `pid` would inherit.
std::vector<std::string> inheritableDescriptors(pid_t pid) {
  std::vector<std::string> out;
  const fs::path proc = "/proc/" + std::to_string(pid);
  for (const auto& entry : fs::directory_iterator(proc / "fd")) {
    const std::string fd = entry.path().filename();
    if (fd == "0" || fd == "1" || fd == "2") continue;
    const std::string info = fileText(proc / "fdinfo" / fd);
    const std::size_t at = info.find("flags:");
    if (at == std::string::npos) continue;  // closed while listed
    const unsigned long flags = std::stoul(info.substr(at + 6), nullptr, 8);
    std::error_code ec;
    if ((flags & O_CLOEXEC) == 0)
      out.push_back(fd + " " + fs::read_symlink(entry.path(), ec).string());
  }
  return out;
}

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

TEST_F(EngineMemoryKey, NoProgramTheEngineStartsCanReachTheKey) {
  // The engine is started through a wrapper that first runs a program of its own, as a
  // packaged engine might, and then becomes the real engine.
  const fs::path seen = root_ / "child-environment";
  const fs::path wrapper = exeDir_ / "tessaline-engine";
  std::ofstream(wrapper) << "#!/bin/sh\nenv > '" << seen.string() << "'\nexec '"
                         << (binDir() / "tessaline-engine").string() << "'\n";
  fs::permissions(wrapper, fs::perms::owner_all);
  state_->executableDir = exeDir_;

  remember("Kept through the wrapper.");
  const std::optional<std::string> key = storedKey();
  ASSERT_TRUE(key.has_value());
  const std::string childEnvironment = fileText(seen);
  ASSERT_NE(childEnvironment.find("TESSALINE_ENGINE_DATA_DIR="), std::string::npos);
  EXPECT_EQ(childEnvironment.find(*key), std::string::npos);
  const Json found = request("memory.search", {{"text", "wrapper"}});
  EXPECT_NE(found.dump().find("Kept through the wrapper."), std::string::npos) << found.dump();

  // Started directly, the engine has taken the key off its descriptor and holds nothing a
  // program it starts would inherit, beyond what it inherited itself from this process.
  restartHost();
  request("memory.search", {{"text", "wrapper"}});
  const std::vector<std::string> ours = inheritableDescriptors(::getpid());
  for (const std::string& held : inheritableDescriptors(enginePid())) {
    EXPECT_NE(std::find(ours.begin(), ours.end(), held), ours.end()) << held;
  }
}

}  // namespace
}  // namespace tessaline::engine_testing
