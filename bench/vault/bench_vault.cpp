// Appends 10,000 turns of 2 KB to one conversation and reads them back, once through the command
// layer (dispatch, argument reading, vault locks, sealing, JSON replies) and once with the same
// inserts and select straight on an SQLCipher connection without sealing. Prints the ratios, and
// what searching those turns for two words costs beside reading them all back.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "base/base64.hpp"
#include "commands/account_switch.hpp"
#include "commands/dispatcher.hpp"
#include "commands/registry.hpp"
#include "common/worker_pool.hpp"
#include "startup.hpp"
#include "system/key_store_memory.hpp"
#include "vault/conversation_search.hpp"
#include "vault/open_vault.hpp"
#include "vault/statement.hpp"

using namespace tessaline;
using Clock = std::chrono::steady_clock;

namespace {

// At 2048 bytes a turn this makes 20,480,000 bytes of content per run on each path.
constexpr int kTurns = 10'000;
constexpr std::size_t kTurnBytes = 2048;

struct Timing {
  double appendSeconds = 0;
  double readSeconds = 0;
  double searchSeconds = 0;
  double total() const { return appendSeconds + readSeconds; }
};

// The files go to a memory file system unless --disk is given: each append is its own commit,
// and on a disk the flush of every commit (the same on both paths) hides the layer's own cost.
std::filesystem::path makeTempDir(bool onDisk) {
  const std::filesystem::path base = !onDisk && std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  // mkdtemp replaces the six X in place, so it needs a writable string, and that string then holds
  // the real path.
  std::string pattern = (base / "bench-vault-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
  return pattern;
}

// Text that differs from turn to turn, as real turns do.
std::string turnText(int i) {
  std::string text;
  text.reserve(kTurnBytes);
  const std::string line = "Turn " + std::to_string(i) + ": the client asks about clause " +
                           std::to_string(i % 97) + " of the agreement. ";
  while (text.size() < kTurnBytes) text += line;
  text.resize(kTurnBytes);
  return text;
}

// Starting at 100000 gives all ids the same width, turn-100000 to turn-109999, so sorting them as
// text keeps the order of the turns. They also serve as occurredAt, which the direct select sorts
// by.
std::string turnId(int i) {
  return "turn-" + std::to_string(100000 + i);
}

// An identity token shaped as Cognito's naming one account: what is kept belongs to an account,
// so the commands need one signed in.
std::string benchToken() {
  auto part = [](const std::string& text) {
    std::string out = base::base64Encode(text);
    for (char& c : out) {
      if (c == '+') c = '-';
      if (c == '/') c = '_';
    }
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
  };
  return part(R"({"alg":"none"})") + "." + part(R"({"sub":"bench"})") + "." + part("bench");
}

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

Timing throughCommands(const std::filesystem::path& dir) {
  AppState state;
  state.dataDir = dir;
  MemoryKeyStore keys;
  if (auto failure = runStartupStep(state, keys)) throw std::runtime_error(*failure);
  openAccountOf(state, benchToken());
  WorkerPool pool(1);
  Dispatcher dispatcher(state, buildRegistry(), pool);
  auto call = [&](const std::string& name, Json args) {
    Json out;
    bool ok = false;
    dispatcher.dispatch(name, std::move(args), [&](bool success, Json value) {
      ok = success;
      out = std::move(value);
    });
    if (!ok) throw std::runtime_error(name + " failed: " + out.dump());
    return out;
  };
  call("conversation_save",
       {{"record",
         {{"id", "c"}, {"workspaceId", nullptr}, {"title", "Bench"}, {"startedAt", "s"}}}});

  Timing t;
  auto start = Clock::now();
  for (int i = 0; i < kTurns; ++i) {
    call("conversation_append_turn", {{"record",
                                       {{"id", turnId(i)},
                                        {"conversationId", "c"},
                                        {"role", i % 2 ? "assistant" : "user"},
                                        {"content", turnText(i)},
                                        {"model", nullptr},
                                        {"occurredAt", turnId(i)}}}});
  }
  t.appendSeconds = seconds(start);

  start = Clock::now();
  Json turns = call("conversation_turns", {{"conversationId", "c"}});
  t.readSeconds = seconds(start);
  if (turns.size() != kTurns || turns[kTurns - 1]["content"] != turnText(kTurns - 1)) {
    throw std::runtime_error("the command layer read back something else");
  }

  // Every turn is unsealed and compared: the words are in none of them, so none is skipped.
  start = Clock::now();
  const auto found = state.withVault([](sqlite3* db, const VaultKey& key) {
    return searchConversations(db, key, "Notice PERIOD");
  });
  t.searchSeconds = seconds(start);
  if (!found.empty()) throw std::runtime_error("the search found words that are not there");
  return t;
}

// Owns copies of the columns, so the direct read also pays for building every row in memory, as
// the command's reply does. The fields stand in the order of the select's columns, which the brace
// initialisation relies on.
struct TurnRow {
  std::string id, conversationId, role, content;
  std::optional<std::string> model;
  std::string occurredAt;
};

// Opens the vault the same way but then works on the bare connection, giving the figure the
// commands are measured against.
Timing direct(const std::filesystem::path& dir) {
  MemoryKeyStore keys;
  OpenVaultResult opened = openVault(dir, keys);
  if (auto* problem = std::get_if<std::string>(&opened)) throw std::runtime_error(*problem);
  // A borrowed handle: opened owns the connection and must outlive every statement, which holds
  // because the statements are declared after it.
  sqlite3* db = std::get<OpenedVault>(opened).connection.get();
  Statement(db,
            "insert into conversations (id, workspace_id, title, started_at) values ('c', null, "
            "'Bench', 's')")
      .run();

  Timing t;
  auto start = Clock::now();
  // The same statement text as the command, prepared once; plain content, no JSON.
  Statement insert(db,
                   "insert into conversation_turns (id, conversation_id, role, content, model, "
                   "occurred_at)\nvalues (?1, ?2, ?3, ?4, ?5, ?6)");
  // No transaction surrounds the loop, so each insert commits by itself. Wrapping it in one would
  // make this path far cheaper and the ratio meaningless.
  for (int i = 0; i < kTurns; ++i) {
    const std::string id = turnId(i);
    insert.bindText(1, id)
        .bindText(2, "c")
        .bindText(3, i % 2 ? "assistant" : "user")
        .bindText(4, turnText(i))
        .bindNull(5)
        .bindText(6, id);
    insert.run();
    // SQLite refuses new bindings on a statement that has been stepped until it is reset.
    insert.reset();
  }
  t.appendSeconds = seconds(start);

  start = Clock::now();
  // Preparing the select counts towards the read time.
  Statement select(db,
                   "select id, conversation_id, role, content, model, occurred_at\n"
                   "from conversation_turns\nwhere conversation_id = ?1\norder by occurred_at");
  select.bindText(1, "c");
  std::vector<TurnRow> rows;
  while (select.step()) {
    rows.push_back({select.text(0), select.text(1), select.text(2), select.text(3),
                    select.optText(4), select.text(5)});
  }
  t.readSeconds = seconds(start);
  if (rows.size() != kTurns || rows.back().content != turnText(kTurns - 1)) {
    throw std::runtime_error("the direct path read back something else");
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const bool onDisk = argc > 1 && std::string(argv[1]) == "--disk";
    const auto root = makeTempDir(onDisk);
    // The two paths take turns, three runs each, and each keeps its best run: a busy machine
    // then slows both alike instead of flattering one of them.
    Timing base{1e9, 1e9, 1e9}, commands{1e9, 1e9, 1e9};
    auto keepBest = [](Timing& best, const Timing& run) {
      best.appendSeconds = std::min(best.appendSeconds, run.appendSeconds);
      best.readSeconds = std::min(best.readSeconds, run.readSeconds);
      best.searchSeconds = std::min(best.searchSeconds, run.searchSeconds);
    };
    for (int run = 0; run < 3; ++run) {
      keepBest(base, direct(root / ("direct" + std::to_string(run))));
      keepBest(commands, throughCommands(root / ("commands" + std::to_string(run))));
    }
    std::filesystem::remove_all(root);

    std::printf(
        "%d turns of %zu bytes, one conversation, vault files in %s,\nbest of three runs per "
        "path\n",
        kTurns, kTurnBytes, root.parent_path().c_str());
    std::printf("  %-26s %9s %9s %9s\n", "", "append s", "read s", "total s");
    std::printf("  %-26s %9.3f %9.3f %9.3f\n", "direct SQLCipher, no seal", base.appendSeconds,
                base.readSeconds, base.total());
    std::printf("  %-26s %9.3f %9.3f %9.3f\n", "storage commands", commands.appendSeconds,
                commands.readSeconds, commands.total());
    const double ratio = commands.total() / base.total();
    std::printf("ratio commands/direct: append %.2fx, read %.2fx, total %.2fx (goal <= 1.50x) %s\n",
                commands.appendSeconds / base.appendSeconds,
                commands.readSeconds / base.readSeconds, ratio, ratio <= 1.5 ? "ok" : "OVER");
    std::printf("search for two words in every turn: %.3f s, %.2fx the storage commands' read\n",
                commands.searchSeconds, commands.searchSeconds / commands.readSeconds);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_vault failed: %s\n", e.what());
    return 1;
  }
}
