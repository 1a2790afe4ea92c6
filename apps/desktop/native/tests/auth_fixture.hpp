#pragma once
// Shared ground for the sign-in tests: a host with a real vault (in-memory key store) whose
// commands run through the dispatcher on worker threads, which can be restarted on the same
// data directory, and a recorded-reply stand-in for Cognito that keeps every request it got.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app_state.hpp"
#include "auth/sign_in_problem.hpp"
#include "auth/stored_session.hpp"
#include "commands/dispatcher.hpp"
#include "commands/registry.hpp"
#include "common/json.hpp"
#include "common/worker_pool.hpp"
#include "startup.hpp"
#include "system/key_store_memory.hpp"
#include "tests/vault_fixture.hpp"
#include "vault/seal.hpp"

namespace tessaline::testing {

// One process's worth of host: state with an open vault, two workers and the command table.
struct Host {
  AppState state;
  WorkerPool pool{2};
  Dispatcher dispatcher{state, buildRegistry(), pool};

  Host(const std::filesystem::path& dataDir, MemoryKeyStore& keys, const AuthSettings& settings) {
    state.dataDir = dataDir;
    if (auto failure = runStartupStep(state, keys)) throw std::runtime_error(*failure);
    state.authSettings = settings;
  }

  // Sends a call and waits for its reply (Task commands answer from a worker thread).
  Outcome call(const std::string& name, Json args = Json::object()) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    dispatcher.dispatch(name, std::move(args), [promise](bool ok, Json value) {
      promise->set_value({ok, std::move(value)});
    });
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << name << " did not answer";
      return {};
    }
    return future.get();
  }

  // The raw stored session value, or "<none>" without a row.
  std::string storedRaw() {
    Rows rows = state.withDeviceVault([](sqlite3* db, const VaultKey&) {
      return query(
          db, std::string("select value from settings where key = '") + kSessionSettingKey + "'");
    });
    return rows.rows.empty() ? "<none>" : rows.rows[0][0];
  }

  // The refresh token the vault holds, unsealed; empty for no session.
  std::string storedToken() {
    std::string raw = storedRaw();
    if (raw == "<none>" || raw.empty()) return "";
    return state.withDeviceVault([&](sqlite3*, const VaultKey& key) { return unseal(key, raw); });
  }

  void setStoredRaw(const std::string& value) {
    state.withDeviceVault([&](sqlite3* db, const VaultKey&) {
      exec(db, "insert into settings (key, value, updated_at) values ('" +
                   std::string(kSessionSettingKey) + "', '" + value +
                   "', 'x') on conflict (key) do update set value = excluded.value");
    });
  }
};

// The sign-in failure object for a code and message.
inline Json failure(const std::string& code, const std::string& message) {
  return Json{{"code", code}, {"message", message}};
}

// A stand-in for Cognito that answers each operation from a script and records every request.
class RecordedCognito {
 public:
  struct Request {
    std::string operation;
    std::string contentType;
    std::string target;
    Json body;
  };
  struct Reply {
    int status = 200;
    std::string body = "{}";
    std::chrono::milliseconds delay{0};
  };

  RecordedCognito() {
    server_.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
      Request seen{"", req.get_header_value("content-type"), req.get_header_value("x-amz-target"),
                   Json::parse(req.body, nullptr, false)};
      const std::string prefix = "AWSCognitoIdentityProviderService.";
      if (seen.target.starts_with(prefix)) seen.operation = seen.target.substr(prefix.size());
      Reply reply{400, R"({"__type":"UnscriptedOperation"})", {}};
      std::function<void()> hook;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(seen);
        auto it = script_.find(seen.operation);
        if (it != script_.end() && !it->second.empty()) {
          reply = it->second.front();
          if (it->second.size() > 1) it->second.pop_front();
        }
        hook = onRequest_;
      }
      if (hook) hook();
      if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
      res.status = reply.status;
      res.set_content(reply.body, "application/x-amz-json-1.1");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~RecordedCognito() {
    server_.stop();
    thread_.join();
  }
  RecordedCognito(const RecordedCognito&) = delete;
  RecordedCognito& operator=(const RecordedCognito&) = delete;

  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // Queues a reply for an operation; the last one queued keeps answering.
  void reply(const std::string& operation, int status, std::string body,
             std::chrono::milliseconds delay = {}) {
    std::lock_guard lock(mutex_);
    script_[operation].push_back({status, std::move(body), delay});
  }
  // Forgets the script for an operation, so its next reply is the queued one.
  void clear(const std::string& operation) {
    std::lock_guard lock(mutex_);
    script_.erase(operation);
  }
  // Runs inside every request, before the reply is sent.
  void onRequest(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    onRequest_ = std::move(hook);
  }

  std::vector<Request> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<std::string> operations() {
    std::vector<std::string> out;
    for (const Request& r : requests()) out.push_back(r.operation);
    return out;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::deque<Reply>> script_;
  std::vector<Request> requests_;
  std::function<void()> onRequest_;
};

// An InitiateAuth success.
inline std::string authReply(const std::string& idToken, const Json& expiresIn = Json(3600),
                             const std::string& refreshToken = "") {
  Json result{{"AccessToken", "access"}, {"IdToken", idToken}};
  if (!expiresIn.is_null()) result["ExpiresIn"] = expiresIn;
  if (!refreshToken.empty()) result["RefreshToken"] = refreshToken;
  return Json{{"AuthenticationResult", result}}.dump();
}

inline std::string refusal(const std::string& type, const std::string& message = "") {
  return Json{{"__type", type}, {"message", message}}.dump();
}

}  // namespace tessaline::testing
