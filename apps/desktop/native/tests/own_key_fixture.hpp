#pragma once
// Shared ground for the own-key tests: the service stand-in (tessaline-standin) started once
// with its provider-shaped calls and test controls, the four providers' base addresses
// pointed at it, and a host with a real vault whose commands run through the dispatcher.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_state.hpp"
#include "commands/dispatcher.hpp"
#include "commands/registry.hpp"
#include "common/json.hpp"
#include "common/worker_pool.hpp"
#include "startup.hpp"
#include "system/key_store_memory.hpp"
#include "tests/child_with_first_line.hpp"
#include "tests/vault_fixture.hpp"

namespace tessaline::testing {

// The stand-in as a child process on a port of its choosing, stopped when destroyed.
class Standin {
 public:
  // `extra` adds flags to the stand-in's command line (such as --updates DIR).
  explicit Standin(std::vector<std::string> extra = {}) {
    const std::string binary = std::string(TESSALINE_BIN_DIR) + "/tessaline-standin";
    if (access(binary.c_str(), X_OK) != 0) {
      throw std::runtime_error(binary + " is missing: build the tessaline-standin target first");
    }
    std::vector<std::string> environment = environmentWithout("TESSALINE_");
    environment.push_back("TESSALINE_COGNITO_USER_POOL_ID=eu-west-1_standin");
    environment.push_back("TESSALINE_COGNITO_CLIENT_ID=standin");
    std::vector<std::string> argv = {binary, "--port", "0", "--test-controls"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    StartedChild child = startWithFirstLine(argv, environment, 20000);
    pid_ = child.pid;
    // The first line says where it listens: "... listening on http://127.0.0.1:PORT ...".
    const std::string& line = child.firstLine;
    const std::size_t at = line.find("127.0.0.1:");
    if (at == std::string::npos) throw std::runtime_error("the stand-in did not start: " + line);
    port_ = std::stoi(line.substr(at + 10));
  }
  ~Standin() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // A stand-in that does not stop within five seconds is killed, so no test run hangs on it.
    for (int waited = 0; waited < 100; ++waited) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Standin(const Standin&) = delete;
  Standin& operator=(const Standin&) = delete;

  int port() const { return port_; }
  std::string base(const std::string& provider) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/providers/" + provider;
  }

  // A test control call; fails the test when it is refused.
  Json control(const std::string& method, const std::string& path, const Json& body = nullptr) {
    httplib::Client client("127.0.0.1", port_);
    auto result = method == "GET"
                      ? client.Get(path)
                      : client.Post(path, body.is_null() ? "{}" : body.dump(), "application/json");
    if (!result || result->status >= 300) {
      ADD_FAILURE() << method << " " << path << " failed";
      return nullptr;
    }
    return result->body.empty() ? Json(nullptr) : Json::parse(result->body);
  }
  void acceptKey(const std::string& provider, const std::string& key) {
    control("POST", "/test/providers/key", Json{{"provider", provider}, {"key", key}});
  }
  void queue(const std::string& provider, Json reply) {
    reply["provider"] = provider;
    control("POST", "/test/providers/next", reply);
  }
  // The last request the provider received: {method, path, headers, body}.
  Json last(const std::string& provider) {
    return control("GET", "/test/providers/last?provider=" + provider);
  }
  void reset() { control("POST", "/test/providers/reset"); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

inline const char* const kProviderIds[] = {"openai", "anthropic", "gemini", "openrouter"};

inline std::string baseVariable(const std::string& provider) {
  std::string upper;
  for (char c : provider) upper.push_back(static_cast<char>(std::toupper(c)));
  return "TESSALINE_" + upper + "_BASE_URL";
}

// One stand-in for the whole suite; every test gets a fresh vault and fresh provider state.
class OwnKeyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin = new Standin();
    for (const char* provider : kProviderIds) {
      setenv(baseVariable(provider).c_str(), standin->base(provider).c_str(), 1);
    }
  }
  static void TearDownTestSuite() {
    for (const char* provider : kProviderIds) unsetenv(baseVariable(provider).c_str());
    delete standin;
    standin = nullptr;
  }

  OwnKeyTest() {
    state.dataDir = dir.path() / "data";
    if (auto failure = runStartupStep(state, keys)) throw std::runtime_error(*failure);
    openAccountOf(state, idToken("own-key-test"));
    standin->reset();
  }

  // Sends a call and waits for its reply (Task commands answer from a worker thread).
  std::future<Outcome> send(const std::string& name, Json args) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    dispatcher.dispatch(name, std::move(args), [promise](bool ok, Json value) {
      promise->set_value({ok, std::move(value)});
    });
    return future;
  }
  Outcome call(const std::string& name, Json args = Json::object()) {
    auto future = send(name, std::move(args));
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << name << " did not answer";
      return {};
    }
    Outcome out = future.get();
    replies.push_back(out.value.dump());
    return out;
  }
  Json ok(const std::string& name, Json args = Json::object()) {
    Outcome out = call(name, std::move(args));
    EXPECT_TRUE(out.ok) << name << " failed: " << out.value.dump();
    return out.value;
  }
  // The failure value of a call that must fail.
  Json failure(const std::string& name, Json args = Json::object()) {
    Outcome out = call(name, std::move(args));
    EXPECT_FALSE(out.ok) << name << " succeeded: " << out.value.dump();
    return out.value;
  }

  Json check(const std::string& provider, const std::string& key) {
    return Json{{"provider", provider}, {"key", key}};
  }
  Json complete(const std::string& provider, const std::string& question,
                std::uint64_t maxOutputTokens = 2048) {
    return Json{{"provider", provider},
                {"system", "You are careful.\n\nAnswer briefly."},
                {"turns", Json::array({Json{{"role", "user"}, {"content", question}}})},
                {"maxOutputTokens", maxOutputTokens}};
  }

  // The raw stored value of a setting, or "<none>".
  std::string storedRaw(const std::string& key) {
    Rows rows = state.withVault([&](sqlite3* db, const VaultKey&) {
      return query(db, "select value from settings where key = '" + key + "'");
    });
    return rows.rows.empty() ? "<none>" : rows.rows[0][0];
  }

  static inline Standin* standin = nullptr;
  TempDir dir;
  MemoryKeyStore keys;
  AppState state;
  WorkerPool pool{2};
  Dispatcher dispatcher{state, buildRegistry(), pool};
  std::vector<std::string> replies;  // every reply and failure value seen, as JSON text
};

inline Json ownKeyFailed(const std::string& message) {
  return Json{{"code", "own_key_failed"}, {"message", message}};
}

}  // namespace tessaline::testing
