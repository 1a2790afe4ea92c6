// The storage commands through the dispatcher, on a real vault file.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "tests/vault_fixture.hpp"
#include "vault/seal.hpp"

namespace tessaline {
namespace {

using testing::Outcome;
using testing::vaultFailure;
using testing::VaultTest;

using Table = std::vector<std::vector<std::string>>;

// The general message for a write the database itself refuses; the tests below meet it for a
// missing parent row, a repeated id and a trigger's abort.
const char* kStorage = "the vault could not be read or written";

// The default times "c" and "u" are not times at all, so a test that cares about them passes its
// own. The description is derived from the name, which lets a test see that both members of a save
// were taken.
Json workspace(const std::string& id, const std::string& name, const std::string& createdAt = "c",
               const std::string& updatedAt = "u") {
  return {{"id", id},
          {"name", name},
          {"description", "about " + name},
          {"createdAt", createdAt},
          {"updatedAt", updatedAt}};
}

// The workspace id is a Json so that a test can pass null for a conversation outside any
// workspace. Tests compare whole records with what the list returns, so the members here must
// match the reply exactly.
Json conversation(const std::string& id, Json workspaceId, const std::string& title,
                  const std::string& startedAt) {
  return {{"id", id}, {"workspaceId", workspaceId}, {"title", title}, {"startedAt", startedAt}};
}

// The model is a Json for the same reason, and so that one test can pass a number where a string
// belongs. Left out, it is null, which is also how a turn stored without a model reads back.
Json turn(const std::string& id, const std::string& conversationId, const std::string& content,
          const std::string& occurredAt, Json model = nullptr) {
  return {{"id", id},       {"conversationId", conversationId},
          {"role", "user"}, {"content", content},
          {"model", model}, {"occurredAt", occurredAt}};
}

bool isHostTime(const std::string& text) {
  static const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)");
  return std::regex_match(text, shape);
}

using StorageCommands = VaultTest;

// Byte order puts capitals before small letters: 'A' is 0x41 and 'a' is 0x61, so "Alpha" precedes
// "alpha", and "beta" comes last although it was saved first.
TEST_F(StorageCommands, WorkspacesListInByteOrderOfTheirNames) {
  for (auto [id, name] : {std::pair{"1", "beta"}, {"2", "Alpha"}, {"3", "alpha"}}) {
    EXPECT_EQ(ok("workspace_save", {{"record", workspace(id, name)}}), nullptr);
  }
  Json list = ok("workspace_list");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["name"], "Alpha");
  EXPECT_EQ(list[1]["name"], "alpha");
  EXPECT_EQ(list[2]["name"], "beta");
  std::vector<std::string> members;
  // Walks the members in the order the reply holds them. A Json type that sorted its keys would
  // put createdAt first and fail here.
  for (auto it = list[0].begin(); it != list[0].end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members,
            (std::vector<std::string>{"id", "name", "description", "createdAt", "updatedAt"}));
  EXPECT_EQ(list[0]["description"], "about Alpha");
}

TEST_F(StorageCommands, SavingAWorkspaceAgainKeepsItsCreationAndTakesTheHostsTime) {
  // The word "ignored" is accepted as updatedAt because the member must be present as a string,
  // but its value is replaced by the host's time.
  ok("workspace_save", {{"record", workspace("w", "First", "2020-01-01T00:00:00Z", "ignored")}});
  Json first = ok("workspace_list")[0];
  EXPECT_EQ(first["createdAt"], "2020-01-01T00:00:00Z");
  EXPECT_TRUE(isHostTime(first["updatedAt"])) << first["updatedAt"];

  // Same id, so this updates the row: the name and description change, while the 2030 creation
  // time must not replace the one from 2020.
  ok("workspace_save", {{"record", workspace("w", "Second", "2030-01-01T00:00:00Z", "1999")}});
  Json list = ok("workspace_list");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Second");
  EXPECT_EQ(list[0]["description"], "about Second");
  EXPECT_EQ(list[0]["createdAt"], "2020-01-01T00:00:00Z");
  EXPECT_TRUE(isHostTime(list[0]["updatedAt"]));
  // Comparing as text follows time order here even when the fractions differ in length, since '+'
  // sorts before '.' and before the digits. Equality is allowed because both saves can fall on the
  // same instant.
  EXPECT_GE(list[0]["updatedAt"].get<std::string>(), first["updatedAt"].get<std::string>());
}

TEST_F(StorageCommands, RecordsWithMissingOrMistypedMembersFailAsArgumentsAndTouchNothing) {
  struct Case {
    const char* command;
    Json args;
    std::string expected;
  };
  // Each bad record is a valid one with a single member removed or mistyped, so the failure can
  // come from nothing else.
  Json noName = workspace("w", "n");
  noName.erase("name");
  Json numberName = workspace("w", "n");
  numberName["name"] = 5;
  Json noUpdated = workspace("w", "n");
  noUpdated.erase("updatedAt");
  Json turnNoContent = turn("t", "c", "x", "o");
  turnNoContent.erase("content");
  Json badModel = turn("t", "c", "x", "o", 3);
  // The messages are compared word for word. Each names the argument and the command, then the
  // cause: an absent argument, an absent field inside the record, or a value of the wrong type. A
  // wrong item inside a list is reported under the list's own name, as with the 1 in terms.
  const std::vector<Case> cases = {
      {"workspace_save", Json::object(),
       "invalid args `record` for command `workspace_save`: command workspace_save missing "
       "required key record"},
      {"workspace_save",
       {{"record", "w"}},
       "invalid args `record` for command `workspace_save`: invalid type: string \"w\", expected "
       "a map"},
      {"workspace_save",
       {{"record", noName}},
       "invalid args `record` for command `workspace_save`: missing field `name`"},
      {"workspace_save",
       {{"record", numberName}},
       "invalid args `record` for command `workspace_save`: invalid type: integer `5`, expected "
       "a string"},
      {"workspace_save",
       {{"record", noUpdated}},
       "invalid args `record` for command `workspace_save`: missing field `updatedAt`"},
      {"conversation_append_turn",
       {{"record", turnNoContent}},
       "invalid args `record` for command `conversation_append_turn`: missing field `content`"},
      {"conversation_append_turn",
       {{"record", badModel}},
       "invalid args `record` for command `conversation_append_turn`: invalid type: integer "
       "`3`, expected a string"},
      {"workspace_delete", Json::object(),
       "invalid args `id` for command `workspace_delete`: command workspace_delete missing "
       "required "
       "key id"},
      {"protected_terms_save",
       {{"scope", "global"}, {"terms", {"a", 1}}},
       "invalid args `terms` for command `protected_terms_save`: invalid type: integer `1`, "
       "expected a string"},
      {"setting_write",
       {{"key", "ui.x"}},
       "invalid args `value` for command `setting_write`: command setting_write missing required "
       "key value"},
  };
  for (const Case& c : cases) {
    Outcome out = call(c.command, c.args);
    EXPECT_FALSE(out.ok) << c.command;
    EXPECT_EQ(out.value, Json(c.expected)) << c.command;
  }
  // One sum covers the four tables these cases could have written to, so a single "0" shows that
  // no refused call left a row behind. Query results arrive as text, hence the string.
  EXPECT_EQ(sql("select (select count(*) from workspaces) + (select count(*) from "
                "conversation_turns) + (select count(*) from protected_terms) + (select count(*) "
                "from settings)")
                .rows,
            (Table{{"0"}}));
}

TEST_F(StorageCommands, AConversationNeedsAnExistingWorkspaceOrNone) {
  // An unknown workspace gets a message of its own, unlike a turn for an unknown conversation,
  // which ends in the general storage failure.
  Outcome missing =
      call("conversation_save", {{"record", conversation("c1", "nowhere", "T", "2026-01-01")}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, vaultFailure("no workspace with that id exists in the vault"));
  EXPECT_EQ(sql("select count(*) from conversations").rows, (Table{{"0"}}));

  ok("conversation_save", {{"record", conversation("c1", nullptr, "Global", "2026-01-01")}});
  Json leftOut = conversation("c2", nullptr, "Left out", "2026-01-02");
  // A record without workspaceId is taken like one with null, and reads back with an explicit null
  // below.
  leftOut.erase("workspaceId");
  ok("conversation_save", {{"record", leftOut}});
  ok("workspace_save", {{"record", workspace("w", "W")}});
  ok("conversation_save", {{"record", conversation("c3", "w", "In W", "2026-01-03")}});

  Json list = ok("conversation_list");
  ASSERT_EQ(list.size(), 3u);
  // The latest startedAt comes first, the reverse of the order in which the three were saved.
  EXPECT_EQ(list[0], conversation("c3", "w", "In W", "2026-01-03"));
  EXPECT_EQ(list[1], conversation("c2", nullptr, "Left out", "2026-01-02"));
  EXPECT_EQ(list[2], conversation("c1", nullptr, "Global", "2026-01-01"));
}

TEST_F(StorageCommands, SavingAConversationAgainChangesOnlyItsTitle) {
  ok("workspace_save", {{"record", workspace("w", "W")}});
  ok("conversation_save", {{"record", conversation("c", "w", "Draft", "2026-01-01")}});
  // This save also tries to move the conversation out of its workspace and to change its start.
  // Both are passed over without an error, so a caller cannot tell from the reply that they had no
  // effect.
  ok("conversation_save", {{"record", conversation("c", nullptr, "Renamed", "2030-01-01")}});
  EXPECT_EQ(ok("conversation_list"),
            Json::array({conversation("c", "w", "Renamed", "2026-01-01")}));
}

TEST_F(StorageCommands, TurnsAreStoredSealedAndReadBackOldestFirst) {
  ok("conversation_save", {{"record", conversation("c", nullptr, "T", "2026-01-01")}});
  ok("conversation_save", {{"record", conversation("other", nullptr, "T", "2026-01-01")}});
  // The later turn is stored first, so a read in order of insertion would return t2 before t1 and
  // fail.
  ok("conversation_append_turn", {{"record", turn("t2", "c", "The answer about Jane Doe",
                                                  "2026-01-01T10:00:02+00:00", "gpt")}});
  ok("conversation_append_turn",
     {{"record", turn("t1", "c", "Question about Jane Doe", "2026-01-01T10:00:01+00:00")}});
  // Covers two edge cases at once: empty content is a valid turn, and an absent model is accepted
  // and reads back as null.
  Json noModel = turn("t3", "c", "", "2026-01-01T10:00:03+00:00");
  noModel.erase("model");
  ok("conversation_append_turn", {{"record", noModel}});
  ok("conversation_append_turn", {{"record", turn("x", "other", "elsewhere", "2026-01-01")}});

  Json turns = ok("conversation_turns", {{"conversationId", "c"}});
  EXPECT_EQ(
      turns,
      Json::array({turn("t1", "c", "Question about Jane Doe", "2026-01-01T10:00:01+00:00"),
                   turn("t2", "c", "The answer about Jane Doe", "2026-01-01T10:00:02+00:00", "gpt"),
                   turn("t3", "c", "", "2026-01-01T10:00:03+00:00")}));

  // On disk the content is the sealed form only, readable with the vault key.
  Table stored = sql("select content from conversation_turns where id = 't1'").rows;
  // Stops the test here if the row is missing, because the next lines index into it.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0].find("Jane"), std::string::npos);
  EXPECT_EQ(unseal(key, stored[0][0]), "Question about Jane Doe");
  // Even empty content is sealed: it takes 40 characters on disk, not zero.
  EXPECT_EQ(sql("select length(content) from conversation_turns where id = 't3'").rows,
            (Table{{"40"}}));

  // Reading an unknown conversation gives an empty list, not a failure, so the reply does not tell
  // "no turns" from "no such conversation".
  EXPECT_EQ(ok("conversation_turns", {{"conversationId", "never"}}), Json::array());
}

TEST_F(StorageCommands, TurnsThatBreakTheSchemaFailAndWriteNothing) {
  // No conversation with this id has been saved, so the turn has no parent row.
  Outcome orphan =
      call("conversation_append_turn", {{"record", turn("t", "never-saved", "x", "o")}});
  EXPECT_FALSE(orphan.ok);
  EXPECT_EQ(orphan.value, vaultFailure(kStorage));

  ok("conversation_save", {{"record", conversation("c", nullptr, "T", "s")}});
  ok("conversation_append_turn", {{"record", turn("t", "c", "first", "o")}});
  // Appending is not an upsert: unlike saving a workspace or conversation again, a repeated turn
  // id is refused and the first content stays.
  Outcome repeated = call("conversation_append_turn", {{"record", turn("t", "c", "second", "o")}});
  EXPECT_EQ(repeated.value, vaultFailure(kStorage));
  EXPECT_EQ(ok("conversation_turns", {{"conversationId", "c"}}),
            Json::array({turn("t", "c", "first", "o")}));
}

TEST_F(StorageCommands, OneValueThatCannotBeUnsealedFailsTheWholeRead) {
  ok("conversation_save", {{"record", conversation("c", nullptr, "T", "s")}});
  for (const char* id : {"a", "b", "c"}) {
    ok("conversation_append_turn", {{"record", turn(id, "c", std::string("turn ") + id, id)}});
  }
  // Kept so that the row can be put back at the end, to show that the vault still works after the
  // failures.
  const std::string good = sql("select content from conversation_turns where id = 'b'").rows[0][0];
  std::string flipped = good;
  // Picks a letter that differs from the one there: 'A' becomes 'B', and anything else becomes
  // 'A'. The result still looks like base64, so the change has to be noticed on unsealing.
  // Position 20 is within the text, since even empty content seals to 40 characters.
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  VaultKey otherKey = key;
  // Flips one bit in the copy, leaving the vault's own key as it was.
  otherKey[5] ^= 0x40;
  // The values fail for different reasons: altered content, valid base64 that is too short, text
  // that is not base64, and a well-formed seal of the right words under the wrong key. The short
  // one is 16 characters, or 12 bytes, while the 40 characters of a sealed empty text hold at
  // least 28.
  const std::vector<std::pair<std::string, std::string>> tampered = {
      {"one changed character", flipped},
      {"twelve bytes", "AAAAAAAAAAAAAAAA"},
      {"not base64", "not base64 at all"},
      {"another key", seal(otherKey, "turn b")},
  };
  for (const auto& [name, value] : tampered) {
    // Asserted, because if the update failed the row would keep its earlier value and the read
    // below would not be testing this one. The value goes straight into the SQL, so an entry added
    // above must not contain a single quote.
    ASSERT_TRUE(run("update conversation_turns set content = '" + value + "' where id = 'b'"));
    Outcome out = call("conversation_turns", {{"conversationId", "c"}});
    // Turns a and c are still readable, yet the reply is a failure and not a shorter list, so a
    // gap is never passed off as the whole conversation.
    EXPECT_FALSE(out.ok) << name;
    EXPECT_EQ(out.value, vaultFailure("a stored value could not be unsealed")) << name;
  }
  // The failure does not break the vault for what follows.
  ASSERT_TRUE(run("update conversation_turns set content = '" + good + "' where id = 'b'"));
  EXPECT_EQ(ok("conversation_turns", {{"conversationId", "c"}}).size(), 3u);
}

TEST_F(StorageCommands, DeletingAConversationTakesItsTurns) {
  ok("conversation_save", {{"record", conversation("c", nullptr, "T", "s")}});
  ok("conversation_append_turn", {{"record", turn("t", "c", "x", "o")}});
  // Deleting answers null whether or not the row exists, so repeating a delete does no harm.
  EXPECT_EQ(ok("conversation_delete", {{"id", "c"}}), nullptr);
  EXPECT_EQ(ok("conversation_delete", {{"id", "c"}}), nullptr) << "an unknown id succeeds";
  EXPECT_EQ(ok("workspace_delete", {{"id", "unknown"}}), nullptr);
  EXPECT_EQ(sql("select count(*) from conversation_turns").rows, (Table{{"0"}}));
  EXPECT_EQ(ok("conversation_list"), Json::array());
}

TEST_F(StorageCommands, DeletingTurnsTakesOnlyTheNamedTurnsOfThatConversation) {
  ok("conversation_save", {{"record", conversation("c", nullptr, "T", "s")}});
  ok("conversation_save", {{"record", conversation("d", nullptr, "U", "s")}});
  for (const char* id : {"q1", "a1", "q2", "a2"}) {
    // The id doubles as content and time, so the turns read back in the order a1, a2, q1, q2, not
    // in the order appended. That is why a1 comes before q1 once a2 and q2 are gone.
    ok("conversation_append_turn", {{"record", turn(id, "c", id, id)}});
  }
  ok("conversation_append_turn", {{"record", turn("other", "d", "kept", "o")}});
  // Another conversation's turn, an unknown id and the same id twice are passed over.
  EXPECT_EQ(ok("conversation_delete_turns",
               {{"conversationId", "c"}, {"ids", {"q2", "a2", "other", "nowhere", "a2"}}}),
            nullptr);
  Json left = ok("conversation_turns", {{"conversationId", "c"}});
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]["id"], "a1");
  EXPECT_EQ(left[1]["id"], "q1");
  // The turn "other" was named in the list but belongs to d, so it must still be there.
  EXPECT_EQ(ok("conversation_turns", {{"conversationId", "d"}}).size(), 1u);
  // An empty list is a valid request that deletes nothing; it must not be read as "all turns". The
  // count at the end of the test checks this.
  EXPECT_EQ(ok("conversation_delete_turns", {{"conversationId", "c"}, {"ids", Json::array()}}),
            nullptr);

  const Outcome notTexts = call("conversation_delete_turns", {{"conversationId", "c"}, {"ids", 3}});
  EXPECT_FALSE(notTexts.ok);
  // An argument error is a plain string. Its wording is left open here, unlike in the test of
  // mistyped members.
  EXPECT_TRUE(notTexts.value.is_string()) << notTexts.value.dump();
  EXPECT_EQ(ok("conversation_turns", {{"conversationId", "c"}}).size(), 2u);
}

TEST_F(StorageCommands, HiddenWordsAreStoredAsGivenOnceEachAndLoadInByteOrder) {
  // Words are neither trimmed nor folded to one case, so only the exact repeat of "Acme" is
  // dropped. In byte order the space (0x20) comes before 'A' (0x41) and 'a' (0x61), which gives "
  // Acme ", "Acme", "acme".
  ok("protected_terms_save", {{"scope", "global"}, {"terms", {"Acme", "acme", "Acme", " Acme "}}});
  ok("protected_terms_save", {{"scope", "w1"}, {"terms", {"Zeta"}}});
  EXPECT_EQ(ok("protected_terms_load", {{"scope", "global"}}),
            Json::array({" Acme ", "Acme", "acme"}));
  Table times = sql("select distinct created_at from protected_terms where scope = 'global'").rows;
  ASSERT_EQ(times.size(), 1u) << "one time for the whole save";
  EXPECT_TRUE(isHostTime(times[0][0]));

  // A save replaces the whole list of its scope and does not add to it; an empty list therefore
  // clears the scope. The words of w1 must survive both.
  ok("protected_terms_save", {{"scope", "global"}, {"terms", {"beta"}}});
  EXPECT_EQ(ok("protected_terms_load", {{"scope", "global"}}), Json::array({"beta"}));
  ok("protected_terms_save", {{"scope", "global"}, {"terms", Json::array()}});
  EXPECT_EQ(ok("protected_terms_load", {{"scope", "global"}}), Json::array());
  EXPECT_EQ(ok("protected_terms_load", {{"scope", "w1"}}), Json::array({"Zeta"}));
  EXPECT_EQ(ok("protected_terms_load", {{"scope", "never"}}), Json::array());
}

TEST_F(StorageCommands, AHiddenWordsSaveThatFailsHalfwayKeepsTheEarlierWords) {
  ok("protected_terms_save", {{"scope", "global"}, {"terms", {"Keep", "These"}}});
  // A write the database refuses in the middle of the list.
  ASSERT_TRUE(
      run("create trigger refuse before insert on protected_terms when new.term = 'boom' "
          "begin select raise(abort, 'refused'); end"));
  // "new" comes before the refused word. SQLite's abort undoes just the failing statement and
  // leaves the transaction open, so the command has to roll back itself; otherwise the earlier
  // words could be lost or "new" kept.
  Outcome out =
      call("protected_terms_save", {{"scope", "global"}, {"terms", {"new", "boom", "more"}}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.value, vaultFailure(kStorage));
  EXPECT_EQ(ok("protected_terms_load", {{"scope", "global"}}), Json::array({"Keep", "These"}));
  // And the connection is not left inside the transaction.
  ok("protected_terms_save", {{"scope", "global"}, {"terms", {"after"}}});
  // SQLite refuses to begin a transaction inside another, so this save would fail if the last one
  // had been left open. The trigger is still in place but matches no word other than "boom".
  EXPECT_EQ(ok("protected_terms_load", {{"scope", "global"}}), Json::array({"after"}));
}

TEST_F(StorageCommands, SettingsOnlyUnderTheInterfacesPrefixes) {
  // The dot is part of the prefix, so "chat" and "ui" are refused. Case counts, which rules out
  // "Chat.x", and the prefix must stand at the very start, which rules out "xchat.y".
  for (const char* refused :
       {"session.cognito_refresh_token", "own_key.openai", "chat", "ui", "Chat.x", "", "xchat.y"}) {
    Outcome write = call("setting_write", {{"key", refused}, {"value", "v"}});
    EXPECT_EQ(write.value, vaultFailure("that is not a setting this app keeps")) << refused;
    Outcome read = call("setting_read", {{"key", refused}});
    EXPECT_EQ(read.value, vaultFailure("that is not a setting this app keeps")) << refused;
  }
  EXPECT_EQ(sql("select count(*) from settings").rows, (Table{{"0"}}));

  // An allowed key that was never written reads as null, while a refused key is a failure.
  EXPECT_EQ(ok("setting_read", {{"key", "chat.preferred_model"}}), nullptr);
  // The bare prefix with nothing after the dot is accepted as a key.
  ok("setting_write", {{"key", "ui."}, {"value", "accepted"}});
  ok("setting_write", {{"key", "chat.preferred_model"}, {"value", "first"}});
  ok("setting_write", {{"key", "chat.preferred_model"}, {"value", "second"}});
  EXPECT_EQ(ok("setting_read", {{"key", "ui."}}), "accepted");
  EXPECT_EQ(ok("setting_read", {{"key", "chat.preferred_model"}}), "second");
  Table row = sql("select updated_at from settings where key = 'chat.preferred_model'").rows;
  EXPECT_TRUE(isHostTime(row.at(0).at(0)));

  // The host's own rows stay out of reach even when they exist.
  ASSERT_TRUE(run("insert into settings values ('session.cognito_refresh_token', 'secret', 't')"));
  // The row was inserted directly, past the commands, so this refusal rests on the key's name and
  // not on the row being absent.
  EXPECT_FALSE(call("setting_read", {{"key", "session.cognito_refresh_token"}}).ok);
}

// Every storage command with valid arguments, for the slot rules.
const std::vector<std::pair<std::string, Json>>& everyStorageCall() {
  // The arguments must stay valid, and the settings key must keep an allowed prefix, or a call
  // would fail for that reason before reaching the vault. A new storage command is covered by the
  // slot tests once it is added here.
  static const std::vector<std::pair<std::string, Json>> calls = {
      {"workspace_list", Json::object()},
      {"workspace_save", {{"record", workspace("w", "W")}}},
      {"workspace_delete", {{"id", "w"}}},
      {"conversation_list", Json::object()},
      {"conversation_save", {{"record", conversation("c", nullptr, "T", "s")}}},
      {"conversation_delete", {{"id", "c"}}},
      {"conversation_append_turn", {{"record", turn("t", "c", "x", "o")}}},
      {"conversation_delete_turns", {{"conversationId", "c"}, {"ids", {"t"}}}},
      {"conversation_turns", {{"conversationId", "c"}}},
      {"protected_terms_save", {{"scope", "global"}, {"terms", {"a"}}}},
      {"protected_terms_load", {{"scope", "global"}}},
      {"setting_write", {{"key", "ui.a"}, {"value", "b"}}},
      {"setting_read", {{"key", "ui.a"}}},
  };
  return calls;
}

// Uses a bare AppState without the fixture, so no vault has been opened.
TEST(StorageSlots, EveryCommandWaitsForTheVaultToBeOpen) {
  AppState state;
  WorkerPool pool(1);
  Dispatcher dispatcher(state, buildRegistry(), pool);
  for (const auto& [name, args] : everyStorageCall()) {
    // Read straight after dispatch, so the refusal must arrive before dispatch returns. If no
    // answer came, this would stay null and the comparison would fail.
    Json failure;
    dispatcher.dispatch(name, args, [&](bool ok, Json value) {
      EXPECT_FALSE(ok);
      failure = std::move(value);
    });
    EXPECT_EQ(failure, vaultFailure("the vault is not open yet")) << name;
  }
  // The key rule comes before the vault.
  dispatcher.dispatch("setting_read", {{"key", "own_key.x"}}, [&](bool, Json value) {
    EXPECT_EQ(value, vaultFailure("that is not a setting this app keeps"));
  });
}

TEST_F(StorageCommands, AVaultOpenWithoutItsKeyIsNotOpenYet) {
  // Empties the key and leaves the database as it is: a command needs both, and gives the same
  // answer when either is lacking. What take returns is a temporary that ends with this statement,
  // before the next call needs the key.
  state.key.take()->value().reset();
  EXPECT_EQ(call("workspace_list").value, vaultFailure("the vault is not open yet"));
}

TEST_F(StorageCommands, ABrokenLockRefusesEveryCommandForTheRestOfTheRun) {
  // The exception passes through withVault to the caller, but the vault is marked as broken on the
  // way. The lambda states its int return type because its body only throws, and would otherwise
  // be deduced as void.
  EXPECT_THROW(state.withVault([](sqlite3*, const VaultKey&) -> int {
    throw std::runtime_error("vault work ended abnormally");
  }),
               std::runtime_error);
  // The message differs from "not open yet", and it stays the same through the whole list, so no
  // command, read or write, clears the broken state for the next one.
  for (const auto& [name, args] : everyStorageCall()) {
    EXPECT_EQ(call(name, args).value, vaultFailure("the vault is busy")) << name;
  }
}

}  // namespace
}  // namespace tessaline
