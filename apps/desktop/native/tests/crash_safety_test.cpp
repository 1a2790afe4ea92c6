// Nothing answered is lost when the host is killed mid-write: a host process writes turns,
// documents with their maps and settings until it is killed with SIGKILL at a random moment,
// and after every kill the vault opens, passes SQLite's integrity check, holds every write
// that was answered, and holds no document without its map. The same for the engine's memory
// file, killing the engine while it remembers.
//
// TESSALINE_CRASH_ROUNDS sets the number of kill-and-reopen rounds (default 12; 400 give
// thousands of answered writes).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "engine/engine_environment.hpp"
#include "tests/engine_fixture.hpp"
#include "tests/vault_fixture.hpp"
#include "vault/documents.hpp"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::query;
using testing::Rows;
using testing::TempDir;

constexpr int kMapEntries = 12;

int rounds() {
  const char* set = std::getenv("TESSALINE_CRASH_ROUNDS");
  const int n = set != nullptr ? std::atoi(set) : 0;
  return n > 0 ? n : 12;
}

// A random moment to kill at: mostly early in a round, sometimes well into it.
std::chrono::microseconds killMoment(std::mt19937& random) {
  return std::chrono::microseconds(std::uniform_int_distribution<int>(500, 60'000)(random));
}

// One write of the writer, chosen by its number: a turn, a document with its map, or a setting.
enum class WriteKind { Turn, Document, Setting };
WriteKind kindOf(int n) {
  return static_cast<WriteKind>(n % 3);
}

constexpr const char* kPerson = "crash-person";

// The host side of one round, run in a forked process: opens the vault as the start-up step
// does and writes until it is killed, telling the parent on `acks` each write that was
// answered. Never returns.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& dataDir, MemoryKeyStore keys,
                                   const std::string& round, int acks) {
  AppState state;
  state.dataDir = dataDir;
  if (auto failure = runStartupStep(state, keys)) {
    std::fprintf(stderr, "the vault did not open: %s\n", failure->c_str());
    ::_exit(3);
  }
  // The first sign-in takes the conversation made before it into the account's own vault; a
  // kill during that move is one of the moments tried too.
  try {
    openAccountOf(state, testing::idToken("crash", kPerson));
  } catch (const base::CodedError& e) {
    std::fprintf(stderr, "the account did not open: %s\n", e.what());
    ::_exit(3);
  }
  WorkerPool pool(1);
  Dispatcher dispatcher(state, buildRegistry(), pool);
  const std::string padding(600, 'x');
  for (int n = 0;; ++n) {
    const std::string id = round + "-" + std::to_string(n);
    bool answered = false;
    const auto reply = [&](bool ok, Json) { answered = ok; };
    switch (kindOf(n)) {
      case WriteKind::Turn:
        dispatcher.dispatch("conversation_append_turn",
                            {{"record",
                              {{"id", id},
                               {"conversationId", "c"},
                               {"role", "user"},
                               {"content", "turn " + id + " " + padding},
                               {"model", nullptr},
                               {"occurredAt", "2026-01-01T00:00:00+00:00"}}}},
                            reply);
        break;
      case WriteKind::Document: {
        DocumentRow row;
        row.id = id;
        row.filename = id + ".txt";
        row.sha256 = id;
        row.sanitisedText = "[PERSON_001] wrote " + padding;
        row.createdAt = "2026-01-01T00:00:00+00:00";
        std::vector<MapEntry> entries;
        for (int e = 0; e < kMapEntries; ++e) {
          entries.push_back(
              {"[PERSON_" + std::to_string(100 + e) + "]", "Original " + id, "person"});
        }
        state.withVault([&](sqlite3* db, const VaultKey& key) {
          storeDocument(db, key, row, entries, row.createdAt);
        });
        answered = true;
        break;
      }
      case WriteKind::Setting:
        dispatcher.dispatch("setting_write", {{"key", "chat.crash." + id}, {"value", padding}},
                            reply);
        break;
    }
    if (!answered) {
      std::fprintf(stderr, "write %s was refused\n", id.c_str());
      ::_exit(4);
    }
    const std::string line = std::to_string(n) + "\n";
    if (::write(acks, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(5);
  }
}

// The numbers of the writes the killed writer answered: `text` already read, then the pipe
// to its end.
std::vector<int> answeredWrites(int acks, std::string text) {
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(acks, chunk, sizeof chunk)) > 0) text.append(chunk, got);
  std::vector<int> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    out.push_back(std::stoi(text.substr(start, nl - start)));
  }
  return out;
}

std::string one(sqlite3* db, const std::string& sql) {
  Rows rows = query(db, sql);
  return rows.ok && rows.rows.size() == 1 ? rows.rows[0][0]
                                          : "<" + std::to_string(rows.rows.size()) + " rows>";
}

TEST(CrashSafety, AKilledHostLosesNoAnsweredWriteAndLeavesNoHalfDocument) {
  TempDir dir;
  MemoryKeyStore keys;
  const std::filesystem::path dataDir = dir.path() / "data";
  {
    // The first start makes the key; the conversation the turns go to already exists.
    OpenVaultResult opened = openVault(dataDir, keys);
    ASSERT_TRUE(std::holds_alternative<OpenedVault>(opened)) << std::get<std::string>(opened);
    ASSERT_TRUE(testing::exec(std::get<OpenedVault>(opened).connection.get(),
                              "insert into conversations (id, workspace_id, title, started_at) "
                              "values ('c', null, 'T', 's')"));
  }

  std::mt19937 random(std::random_device{}());
  int total = 0;
  for (int r = 0; r < rounds(); ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    const std::string round = "r" + std::to_string(r);
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::close(acks[0]);
      writeUntilKilled(dataDir, keys, round, acks[1]);
    }
    ::close(acks[1]);
    // Every other round the kill waits for the first answered write, so that a slow start (a
    // sanitiser build) still sees kills among the writes and not only while the vault opens.
    std::string early;
    for (char c; r % 2 == 0 && ::read(acks[0], &c, 1) == 1;) {
      early.push_back(c);
      if (c == '\n') break;
    }
    std::this_thread::sleep_for(killMoment(random));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    const std::vector<int> answered = answeredWrites(acks[0], early);
    ::close(acks[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped on its own with status " << status;
    total += static_cast<int>(answered.size());

    auto opened = openVaultFile(accountVaultFile(accountFolder(dataDir, accountIdFor("", kPerson))),
                                testing::storedKey(keys));
    ASSERT_TRUE(std::holds_alternative<Connection>(opened)) << std::get<std::string>(opened);
    sqlite3* db = std::get<Connection>(opened).get();
    ASSERT_EQ(one(db, "pragma integrity_check"), "ok");
    for (int n : answered) {
      const std::string id = round + "-" + std::to_string(n);
      switch (kindOf(n)) {
        case WriteKind::Turn:
          EXPECT_EQ(one(db, "select count(*) from conversation_turns where id = '" + id + "'"), "1")
              << id;
          break;
        case WriteKind::Document:
          EXPECT_TRUE(documentExists(db, id)) << id;
          break;
        case WriteKind::Setting:
          EXPECT_EQ(one(db, "select count(*) from settings where key = 'chat.crash." + id + "'"),
                    "1")
              << id;
          break;
      }
    }
    EXPECT_EQ(one(db,
                  "select count(*) from documents d where (select count(*) from "
                  "redaction_map_entries m where m.document_id = d.id) <> " +
                      std::to_string(kMapEntries)),
              "0");
  }
  std::printf("[ crash ] %d rounds, %d answered writes, all kept\n", rounds(), total);
}

using EngineCrashSafety = engine_testing::EngineFixture;

TEST_F(EngineCrashSafety, AKilledEngineLosesNoAnsweredMemory) {
  if (!std::filesystem::exists(engine_testing::binDir() / "tessaline-engine")) {
    GTEST_SKIP() << "tessaline-engine is not built in " << engine_testing::binDir();
  }
  MemoryKeyStore keys;
  const std::filesystem::path dataDir = root_ / "data";
  state_->executableDir = engine_testing::binDir();
  state_->engine.setEnvironment([&] { return engineEnvironment(keys, dataDir); });

  std::mt19937 random(std::random_device{}());
  int total = 0;
  for (int r = 0; r < rounds(); ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    const std::string round = "r" + std::to_string(r);
    std::vector<std::string> answered;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
      for (int n = 0;; ++n) {
        const std::string content = "Note " + std::to_string(n) + " of round " + round + ".";
        try {
          request("memory.remember",
                  {{"content", content}, {"workspaceId", round}, {"source", "chat"}});
        } catch (const CommandError&) {
          break;  // the engine was killed under this request
        }
        answered.push_back(content);
      }
      writing = false;
    });
    std::optional<pid_t> engine;
    while (!(engine = state_->engine.runningPid()) && writing) std::this_thread::sleep_for(100us);
    std::this_thread::sleep_for(killMoment(random));
    if (engine) ::kill(*engine, SIGKILL);
    writer.join();
    total += static_cast<int>(answered.size());

    // The file passes SQLite's own check under its key, then a new engine finds every note.
    if (answered.empty() && !std::filesystem::exists(dataDir / "engine-memory.db")) continue;
    const Bytes& hex = keys.items.at({"Tessaline", "engine-memory-key"});
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dataDir / "engine-memory.db").c_str(), &raw, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    Connection memory(raw);
    ASSERT_TRUE(testing::exec(memory.get(),
                              "pragma key = \"x'" + std::string(hex.begin(), hex.end()) + "'\""));
    EXPECT_EQ(one(memory.get(), "pragma integrity_check"), "ok");
    memory.reset();

    const Json found =
        request("memory.search", {{"text", ""}, {"limit", 1000}, {"workspaceId", round}});
    std::set<std::string> kept;
    for (const Json& m : found["memories"]) kept.insert(m["content"].get<std::string>());
    for (const std::string& content : answered) EXPECT_EQ(kept.count(content), 1u) << content;
  }
  std::printf("[ crash ] %d engine kills, %d answered memories, all kept\n", rounds(), total);
}

}  // namespace
}  // namespace tessaline
