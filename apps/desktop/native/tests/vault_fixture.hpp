#pragma once
// Shared ground for the vault tests: a temporary data directory, the in-memory key store, a
// real SQLCipher vault opened by the start-up step, and commands called through the dispatcher.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "base/base64.hpp"
#include "commands/account_switch.hpp"
#include "commands/bridge_contract.hpp"
#include "commands/dispatcher.hpp"
#include "commands/registry.hpp"
#include "common/json.hpp"
#include "common/worker_pool.hpp"
#include "startup.hpp"
#include "system/key_store_memory.hpp"
#include "vault/open_vault.hpp"

namespace tessaline::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vault-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An ID token shaped as Cognito's (header, payload, signature) naming the account `sub`; the
// signature part is `label`, so tokens of one account can be told apart.
inline std::string idToken(const std::string& label, const std::string& sub = "person-1") {
  auto part = [](const std::string& text) {
    std::string out = base::base64Encode(text);
    for (char& c : out) {
      if (c == '+') c = '-';
      if (c == '/') c = '_';
    }
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
  };
  return part(R"({"alg":"none"})") + "." + part(Json{{"sub", sub}}.dump()) + "." + part(label);
}

// The key bytes the store holds for the vault.
inline VaultKey storedKey(const MemoryKeyStore& keys) {
  const Bytes& data = keys.items.at({"Tessaline", "vault-master-key"});
  VaultKey key{};
  if (data.size() != key.size()) throw std::runtime_error("stored key is not 32 bytes");
  std::copy(data.begin(), data.end(), key.begin());
  return key;
}

// A second connection of its own to the vault file, keyed when a key is given (not checked).
inline Connection openIndependent(const std::filesystem::path& file, const VaultKey* key) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection db(raw);
  if (key != nullptr) {
    std::string pragma = "pragma key = \"" + keyedForm(*key) + "\"";
    sqlite3_exec(db.get(), pragma.c_str(), nullptr, nullptr, nullptr);
  }
  return db;
}

// Every row of a query as text ("<null>" for null); an empty result also for a failure, which
// `ok` reports.
struct Rows {
  bool ok = false;
  std::vector<std::vector<std::string>> rows;
};
inline Rows query(sqlite3* db, const std::string& sql) {
  Rows out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return out;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      row.push_back(text ? std::string(text, sqlite3_column_bytes(stmt, i)) : "<null>");
    }
    out.rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  out.ok = rc == SQLITE_DONE;
  return out;
}

inline bool exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// How a call ended: the command's value, or its failure value.
struct Outcome {
  bool ok = false;
  Json value;
};

inline Json vaultFailure(const std::string& message) {
  return Json{{"code", "vault_error"}, {"message", message}};
}

// A vault opened by the real start-up step in a fresh directory, and the command table.
class VaultTest : public ::testing::Test {
 protected:
  VaultTest() {
    state.dataDir = dir.path() / "data";
    if (auto failure = runStartupStep(state, keys)) throw std::runtime_error(*failure);
    key = storedKey(keys);
    // Account data lives in the signed-in account's own vault.
    openAccountOf(state, idToken("vault-test"));
  }

  // Sends a call and answers its reply: a Sync command's at once, a Task's when its worker ends.
  Outcome call(const std::string& name, Json args = Json::object()) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    dispatcher.dispatch(name, std::move(args), [promise](bool ok, Json value) {
      promise->set_value({ok, std::move(value)});
    });
    const ContractCommand* command = bridgeContract().command(name);
    if (command == nullptr || command->runs == Runs::Sync) {
      EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready)
          << name << " is expected to answer at once";
    }
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << name << " did not answer";
      return {};
    }
    return future.get();
  }

  // Calls a command that must succeed, and answers its value.
  Json ok(const std::string& name, Json args = Json::object()) {
    Outcome out = call(name, std::move(args));
    EXPECT_TRUE(out.ok) << name << " failed: " << out.value.dump();
    return out.value;
  }

  // Runs SQL on the open vault connection under its lock (for setting up and inspecting).
  Rows sql(const std::string& text) {
    return state.withVault([&](sqlite3* db, const VaultKey&) { return query(db, text); });
  }
  bool run(const std::string& text) {
    return state.withVault([&](sqlite3* db, const VaultKey&) { return exec(db, text); });
  }

  TempDir dir;
  MemoryKeyStore keys;
  AppState state;
  VaultKey key{};
  WorkerPool pool{1};
  Dispatcher dispatcher{state, buildRegistry(), pool};
};

}  // namespace tessaline::testing
