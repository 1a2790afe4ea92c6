// Storage commands arriving at the same time from several threads run one after the other:
// no reader sees another command half-done.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/vault_fixture.hpp"

namespace tessaline {
namespace {

using testing::Outcome;
using testing::VaultTest;

using StorageConcurrency = VaultTest;

// Counting from 1000 keeps the numbers at four digits, so byte order equals counting order
// ("a1000" to "a1049" for 50). Words load in byte order, so a loaded list can be compared directly
// with the one saved.
Json terms(const std::string& prefix, int count) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(1000 + i));
  return out;
}

TEST_F(StorageConcurrency, HiddenWordsSavedAtOnceAreReadWholeOrNotAtAll) {
  const Json first = terms("a", 50);
  const Json second = terms("b", 80);
  // Saved before the threads start, so the reader can't meet an empty list, which would match
  // neither candidate.
  ok("protected_terms_save", {{"scope", "global"}, {"terms", first}});

  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  auto writer = [&](const Json& list) {
    for (int i = 0; i < 40; ++i) {
      if (!call("protected_terms_save", {{"scope", "global"}, {"terms", list}}).ok) ++failures;
    }
  };
  // Only the reader touches this until it is joined, so it needs no lock. The failure count is
  // shared by three threads and is atomic.
  std::vector<Json> seen;
  std::thread reader([&] {
    while (!stop) {
      Outcome out = call("protected_terms_load", {{"scope", "global"}});
      if (!out.ok) ++failures;
      seen.push_back(std::move(out.value));
    }
  });
  std::thread a(writer, first);
  std::thread b(writer, second);
  a.join();
  b.join();
  // Set once both writers are done, so the reader keeps loading for as long as saves are running.
  stop = true;
  reader.join();

  EXPECT_EQ(failures, 0);
  ASSERT_FALSE(seen.empty());
  for (const Json& list : seen) {
    EXPECT_TRUE(list == first || list == second) << "a half-done list of " << list.size();
  }
}

TEST_F(StorageConcurrency, TurnsAppendedFromTwoThreadsAllArriveSealedAndWhole) {
  ok("conversation_save",
     {{"record", {{"id", "c"}, {"workspaceId", nullptr}, {"title", "T"}, {"startedAt", "s"}}}});
  // The side letter keeps the two threads' ids apart, and the content repeats the id, so a
  // mixed-up turn would show.
  auto appender = [&](const std::string& side) {
    for (int i = 0; i < 60; ++i) {
      const std::string id = side + std::to_string(100 + i);
      ok("conversation_append_turn", {{"record",
                                       {{"id", id},
                                        {"conversationId", "c"},
                                        {"role", "user"},
                                        {"content", "content of " + id},
                                        {"model", nullptr},
                                        {"occurredAt", id}}}});
    }
  };
  std::thread a(appender, "a");
  std::thread b(appender, "b");
  std::size_t lastSeen = 0;
  for (int i = 0; i < 30; ++i) {
    Json turns = ok("conversation_turns", {{"conversationId", "c"}});
    // Turns are only added, so a later read may never return fewer than an earlier one.
    EXPECT_GE(turns.size(), lastSeen);
    lastSeen = turns.size();
    for (const Json& t : turns) EXPECT_EQ(t["content"], "content of " + t["id"].get<std::string>());
  }
  a.join();
  b.join();
  // Two threads with 60 turns each.
  EXPECT_EQ(ok("conversation_turns", {{"conversationId", "c"}}).size(), 120u);
}

}  // namespace
}  // namespace tessaline
