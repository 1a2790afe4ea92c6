#pragma once
// A real vault with the scripted engine beside the host: tests say what each engine method
// answers and read back what the host sent.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/vault_fixture.hpp"
#include "vault/documents.hpp"

namespace tessaline::testing {

class PrivacyTest : public VaultTest {
 protected:
  PrivacyTest() {
    ::unsetenv("TESSALINE_ENGINE_PYTHON");
    engineDir_ = dir.path() / "bin";
    std::filesystem::create_directories(engineDir_);
    std::filesystem::create_symlink(std::filesystem::path(TESSALINE_BIN_DIR) / "scripted_engine",
                                    engineDir_ / "tessaline-engine");
    state.executableDir = engineDir_;
    writeScript();
  }

  // What `method` answers from now on: its result, or a failure with `error`.
  void answer(const std::string& method, Json result) {
    script_[method] = Json{{"result", std::move(result)}};
    writeScript();
  }
  void refuse(const std::string& method, const std::string& error) {
    script_[method] = Json{{"error", error}};
    writeScript();
  }

  // Every request the engine received, oldest first.
  std::vector<Json> requests() const {
    std::vector<Json> out;
    std::ifstream in(engineDir_ / "requests.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
  }
  std::vector<Json> requestsFor(const std::string& method) const {
    std::vector<Json> out;
    for (const Json& r : requests())
      if (r["method"] == method) out.push_back(r["params"]);
    return out;
  }

  void addWorkspace(const std::string& id) {
    ASSERT_TRUE(run("insert into workspaces (id, name, created_at, updated_at) values ('" + id +
                    "', 'W', '2026-01-01T00:00:00+00:00', '2026-01-01T00:00:00+00:00')"));
  }

  // A stored document with these (placeholder, original) entries, in this order.
  void storeEntries(const std::string& documentId, const std::optional<std::string>& scope,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
    DocumentRow row{documentId, scope, "f.txt", "sha-" + documentId, 1, 1, false, "", "t"};
    std::vector<MapEntry> mapEntries;
    for (const auto& [placeholder, original] : entries)
      mapEntries.push_back(MapEntry{placeholder, original, "person"});
    // As every write of a document does, the account's kept values are forgotten.
    state.withVaultKept([&](sqlite3* db, const VaultKey& k, KeptValues& kept) {
      kept.forget(scope);
      storeDocument(db, k, row, mapEntries, "2026-01-01T00:00:00+00:00");
    });
  }

  std::string count(const std::string& table) {
    return sql("select count(*) from " + table).rows[0][0];
  }

 private:
  void writeScript() { std::ofstream(engineDir_ / "script.json") << script_.dump(); }

  std::filesystem::path engineDir_;
  Json script_ = Json::object();
};

}  // namespace tessaline::testing
