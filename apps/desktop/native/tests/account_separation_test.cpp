// Accounts on one computer kept apart, on real SQLCipher files: what one account keeps is never
// listed, read or loaded while another is signed in; it is all there again at its next sign-in,
// also after a restart; nobody signed in reaches nothing; data kept before accounts were apart
// goes to the first account only; and removing an account removes its folder alone.
#include <gtest/gtest.h>

#include <fstream>

#include "auth/identity_subject.hpp"
#include "commands/account_switch.hpp"
#include "tests/auth_fixture.hpp"
#include "vault/documents.hpp"
#include "vault/seal.hpp"

namespace tessaline {
namespace {

using testing::idToken;
using testing::Outcome;
using testing::query;

// The second argument becomes the token's sub claim, so it must be the same text that folderOf is
// given for that person.
const std::string kAsha = idToken("asha", "sub-asha");
const std::string kKarl = idToken("karl", "sub-karl");

// A host on one data directory: started as the start-up step does, nobody signed in.
struct Computer : testing::Host {
  Computer(const std::filesystem::path& dataDir, MemoryKeyStore& keys)
      : Host(dataDir, keys, AuthSettings{}) {}

  // Runs a command that is expected to succeed. It uses EXPECT because gtest's ASSERT macros need
  // a function returning void; after a failure the test goes on with whatever value the call gave.
  Json ok(const std::string& name, Json args = Json::object()) {
    Outcome out = call(name, std::move(args));
    EXPECT_TRUE(out.ok) << name << ": " << out.value.dump();
    return out.value;
  }

  // What a person keeps, written through the commands.
  void keeps(const std::string& who, const std::string& client) {
    // Ids are built from `who`: "asha" gives asha-ws, asha-chat and asha-turn. The client's name
    // goes into the workspace, the title, the turn and the protected term, so a leak through any
    // of these shows up in a plain text search.
    ok("workspace_save", {{"record",
                           {{"id", who + "-ws"},
                            {"name", client},
                            {"description", ""},
                            {"createdAt", "c"},
                            {"updatedAt", "u"}}}});
    // Parents are saved first: the conversation names the workspace above, and the turn names this
    // conversation.
    ok("conversation_save", {{"record",
                              {{"id", who + "-chat"},
                               {"workspaceId", who + "-ws"},
                               {"title", client},
                               {"startedAt", "s"}}}});
    ok("conversation_append_turn", {{"record",
                                     {{"id", who + "-turn"},
                                      {"conversationId", who + "-chat"},
                                      {"role", "user"},
                                      {"content", "What does " + client + " owe?"},
                                      {"model", nullptr},
                                      {"occurredAt", "t"}}}});
    ok("protected_terms_save", {{"scope", "global"}, {"terms", {client}}});
    // Holds `who` rather than the client, so the setting is recognised by a text of its own, such
    // as asha-model.
    ok("setting_write", {{"key", "chat.preferred_model"}, {"value", who + "-model"}});
  }

  // Everything the signed-in person can list or read, as one text.
  std::string sees() {
    // Four fixed parts, followed by one list of turns for each conversation. An account with
    // nothing in it therefore reads [[],[],[],null], with no fifth part.
    Json all = {ok("workspace_list"), ok("conversation_list"),
                ok("protected_terms_load", {{"scope", "global"}}),
                ok("setting_read", {{"key", "chat.preferred_model"}})};
    // A copy, because push_back on `all` may move its elements and would leave a reference to
    // all[1] dangling.
    const Json conversations = all[1];
    for (const Json& c : conversations) {
      all.push_back(ok("conversation_turns", {{"conversationId", c["id"]}}));
    }
    return all.dump();
  }
};

// The data directory and the key store belong to the fixture and not to Computer, so one test can
// start several hosts on the same files and key. gtest builds a new fixture for each test, so
// nothing carries over between them.
class AccountSeparation : public ::testing::Test {
 protected:
  std::filesystem::path dataDir() const { return dir.path() / "data"; }
  std::filesystem::path folderOf(const std::string& sub) const {
    // The first argument also goes into the id, so the empty text here has to agree with the
    // default AuthSettings that Computer starts with.
    return accountFolder(dataDir(), accountIdFor("", sub));
  }

  testing::TempDir dir;
  MemoryKeyStore keys;
};

TEST_F(AccountSeparation, EachAccountSeesOnlyItsOwnThingsAndGetsThemBack) {
  {
    // This scope ends the first host before its files are opened directly and before a second host
    // starts on them.
    Computer computer(dataDir(), keys);
    openAccountOf(computer.state, kAsha);
    computer.keeps("asha", "Rajesh Kumar Iyer");
    closeOpenAccount(computer.state);

    openAccountOf(computer.state, kKarl);
    const std::string karlSees = computer.sees();
    // Checked before Karl keeps anything, so whatever appeared here would be someone else's. The
    // null is his unset preferred model.
    EXPECT_EQ(karlSees, R"([[],[],[],null])");
    computer.keeps("karl", "Margarete Vogel");
    EXPECT_EQ(computer.sees().find("Rajesh"), std::string::npos);

    // A second sign-in without a sign-out in between switches as well.
    openAccountOf(computer.state, kAsha);
    const std::string ashaSees = computer.sees();
    // The turn's text shows that the content of conversations comes back, and not just their list;
    // asha-model shows the same for settings.
    EXPECT_NE(ashaSees.find("What does Rajesh Kumar Iyer owe?"), std::string::npos) << ashaSees;
    EXPECT_NE(ashaSees.find("asha-model"), std::string::npos);
    EXPECT_EQ(ashaSees.find("Vogel"), std::string::npos) << ashaSees;
  }
  // Two files, each only its owner's; the device vault holds no one's things.
  const VaultKey key = testing::storedKey(keys);
  // Reads the tables directly, since the commands alone could not tell separate files from one
  // shared file with filtered answers.
  for (const auto& [sub, own, other] : {std::tuple{"sub-asha", "Rajesh", "Margarete"},
                                        std::tuple{"sub-karl", "Margarete", "Rajesh"}}) {
    SCOPED_TRACE(sub);
    // The same stored key opens both account files and the device vault, so it is the file, not
    // the key, that separates the accounts.
    Connection db = testing::openIndependent(accountVaultFile(folderOf(sub)), &key);
    // With no row the name becomes "", which fails the first expectation below instead of indexing
    // an empty result.
    const std::string names = query(db.get(), "select name from workspaces").rows.empty()
                                  ? ""
                                  : query(db.get(), "select name from workspaces").rows[0][0];
    EXPECT_NE(names.find(own), std::string::npos);
    EXPECT_EQ(names.find(other), std::string::npos);
  }
  Connection device = testing::openIndependent(vaultFilePath(dataDir()), &key);
  for (const char* table :
       {"workspaces", "conversations", "conversation_turns", "protected_terms"}) {
    EXPECT_EQ(query(device.get(), std::string("select count(*) from ") + table).rows[0][0], "0")
        << table;
  }

  // After a restart the same account opens the same things.
  Computer again(dataDir(), keys);
  openAccountOf(again.state, kKarl);
  const std::string karlSees = again.sees();
  EXPECT_NE(karlSees.find("Margarete Vogel"), std::string::npos) << karlSees;
  EXPECT_EQ(karlSees.find("Rajesh"), std::string::npos);
}

// Asha's things are written first and the calls use her ids, so each refusal is about data that
// exists. An empty list would not be enough: it would look the same as an account with nothing in
// it.
TEST_F(AccountSeparation, NobodySignedInReachesNothing) {
  Computer computer(dataDir(), keys);
  openAccountOf(computer.state, kAsha);
  computer.keeps("asha", "Rajesh Kumar Iyer");
  closeOpenAccount(computer.state);
  // The whole object is compared, so a change to the message fails this test just as a change to
  // the code does.
  const Json signedOut = {{"code", "signed_out"}, {"message", "Please sign in again."}};
  // A write is included, as are two engine methods, so the refusal is not tested for reads of the
  // vault alone.
  const std::vector<std::pair<std::string, Json>> calls = {
      {"workspace_list", Json::object()},
      {"conversation_list", Json::object()},
      {"conversation_turns", {{"conversationId", "asha-chat"}}},
      {"protected_terms_load", {{"scope", "global"}}},
      {"protected_terms_in_effect", {{"workspaceId", "asha-ws"}}},
      {"setting_read", {{"key", "chat.preferred_model"}}},
      {"setting_write", {{"key", "chat.preferred_model"}, {"value", "x"}}},
      {"document_list", {{"workspaceId", nullptr}}},
      {"own_key_list", Json::object()},
      {"chat_scan", {{"text", "Rajesh"}, {"workspaceId", nullptr}, {"mode", nullptr}}},
      {"engine_request", {{"method", "memory.search"}, {"params", {{"text", ""}}}}},
      {"engine_request", {{"method", "context.build"}, {"params", {{"query", "q"}}}}},
  };
  // Uses EXPECT, so one command that answers does not keep the rest from being tried.
  for (const auto& [name, args] : calls) {
    Outcome out = computer.call(name, args);
    EXPECT_FALSE(out.ok) << name;
    EXPECT_EQ(out.value, signedOut) << name << " " << out.value.dump();
  }
}

// Fills the device vault by hand, then signs in two people in turn: the first must receive
// everything and the second nothing.
TEST_F(AccountSeparation, EarlierDataGoesToTheFirstAccountAlone) {
  // Starting a host once makes the key and the tables that the inserts below need. The lambda ends
  // that host before the file is opened directly.
  const VaultKey key = [&] {
    Computer before(dataDir(), keys);
    return testing::storedKey(keys);
  }();
  {
    // A vault from before accounts were apart: one person's things beside the session.
    Connection device = testing::openIndependent(vaultFilePath(dataDir()), &key);
    // Sealed with the stored key, because the turn has to be readable in clear through the
    // commands after it has moved to the account.
    const std::string sealedTurn = seal(key, "Call Rajesh on +91 98450 12345");
    const std::string sealedText = seal(key, "[PERSON_001] holds account [BANK_001]");
    const std::string sealedOriginal = seal(key, "Rajesh Kumar Iyer");
    // Rows go in parent first: the workspace before its document, the document before its map
    // entry, the conversation before its turn.
    for (const std::string& sql : {
             std::string("insert into workspaces values ('ws', 'Harbour claim', '', 'c', 'u')"),
             "insert into documents (id, workspace_id, filename, sha256, size_bytes, "
             "character_count, sanitised_text, created_at) values ('doc', 'ws', 'letter.pdf', "
             "'h', 1, 1, '" +
                 sealedText + "', 'c')",
             "insert into redaction_map_entries (document_id, workspace_id, placeholder, original, "
             "category, created_at) values ('doc', 'ws', '[PERSON_001]', '" +
                 sealedOriginal + "', 'person', 'c')",
             std::string("insert into conversations values ('chat', 'ws', 'Harbour', 's')"),
             "insert into conversation_turns values ('turn', 'chat', 'user', '" + sealedTurn +
                 "', null, 't')",
             std::string("insert into protected_terms values ('ws', 'Harbour', 'c')"),
             std::string("insert into settings values ('chat.preferred_model', 'm', 'u')"),
             std::string("insert into settings values ('own_key.openai', 'sealed', 'u')"),
             std::string("insert into settings values ('session.cognito_refresh_token', '', 'u')"),
         }) {
      // Stops the test at a failed insert, since the later checks would otherwise fail only for
      // want of data.
      ASSERT_TRUE(testing::exec(device.get(), sql)) << sql;
    }
  }
  // The checks look at where this file ends up and not at its content.
  std::ofstream(dataDir() / "engine-memory.db") << "memory kept before";

  Computer computer(dataDir(), keys);
  openAccountOf(computer.state, kAsha);
  const std::string ashaSees = computer.sees();
  EXPECT_NE(ashaSees.find("Call Rajesh on +91 98450 12345"), std::string::npos) << ashaSees;
  EXPECT_EQ(computer.ok("document_list", {{"workspaceId", "ws"}}).size(), 1u);
  EXPECT_EQ(computer.ok("protected_terms_in_effect", {{"workspaceId", "ws"}}),
            Json::array({"Harbour"}));
  // Together these two show a move and not a copy: the file is in the account's folder and gone
  // from the shared one.
  EXPECT_TRUE(std::filesystem::exists(folderOf("sub-asha") / "engine-memory.db"));
  EXPECT_FALSE(std::filesystem::exists(dataDir() / "engine-memory.db"));
  {
    Connection device = testing::openIndependent(vaultFilePath(dataDir()), &key);
    // Of the three settings inserted, only the session's stays on the device, beside the new
    // kFirstAccountSetting. The order by fixes the sequence, which the comparison of whole rows
    // depends on.
    EXPECT_EQ(query(device.get(), "select key from settings order by key").rows,
              (std::vector<std::vector<std::string>>{{kFirstAccountSetting},
                                                     {"session.cognito_refresh_token"}}));
    // The map ties placeholders to the original words, so no entry may stay behind in the device
    // vault.
    EXPECT_EQ(query(device.get(), "select count(*) from redaction_map_entries").rows[0][0], "0");
  }

  // The next account starts empty, with no trace of the first.
  openAccountOf(computer.state, kKarl);
  EXPECT_EQ(computer.sees(), R"([[],[],[],null])");
  // Asks for the first account's workspace by its id: knowing the id must not bring up its
  // documents or terms.
  EXPECT_EQ(computer.ok("document_list", {{"workspaceId", "ws"}}), Json::array());
  EXPECT_EQ(computer.ok("protected_terms_in_effect", {{"workspaceId", "ws"}}), Json::array());
  EXPECT_FALSE(std::filesystem::exists(folderOf("sub-karl") / "engine-memory.db"));
}

// Both accounts have data and Karl's is the open one when the removal runs, so the test can tell
// his folder from Asha's.
TEST_F(AccountSeparation, RemovingAnAccountTakesItsFolderAlone) {
  Computer computer(dataDir(), keys);
  openAccountOf(computer.state, kAsha);
  computer.keeps("asha", "Rajesh Kumar Iyer");
  closeOpenAccount(computer.state);
  openAccountOf(computer.state, kKarl);
  computer.keeps("karl", "Margarete Vogel");
  removeOpenAccount(computer.state);
  EXPECT_FALSE(std::filesystem::exists(folderOf("sub-karl")));
  // Removal also leaves nobody signed in, so the next command is refused until an account is
  // opened again.
  EXPECT_EQ(computer.call("workspace_list").value["code"], "signed_out");

  // Karl can sign in again but starts empty, while Asha's things are still there.
  openAccountOf(computer.state, kKarl);
  EXPECT_EQ(computer.sees(), R"([[],[],[],null])");
  openAccountOf(computer.state, kAsha);
  EXPECT_NE(computer.sees().find("Rajesh Kumar Iyer"), std::string::npos);
}

TEST(IdentitySubject, ReadsTheSubClaimOfAnIdToken) {
  struct Case {
    const char* name;
    std::string token;
    std::optional<std::string> subject;
  };
  // Every row but the first expects nullopt: a token that cannot be read counts as having no
  // subject, and an exception would fail the test.
  const Case cases[] = {
      {"a token", idToken("x", "0f6c-41"), "0f6c-41"},
      {"no sub", "e30.eyJlbWFpbCI6ImFAYi5jIn0.c2ln", std::nullopt},
      {"sub not text", "e30.eyJzdWIiOjV9.c2ln", std::nullopt},
      {"empty sub", "e30.eyJzdWIiOiIifQ.c2ln", std::nullopt},
      {"two parts", "e30.eyJzdWIiOiJhIn0", std::nullopt},
      {"four parts", "e30.eyJzdWIiOiJhIn0.c2ln.x", std::nullopt},
      {"not base64", "e30.***.c2ln", std::nullopt},
      {"not json", "e30.bm90IGpzb24.c2ln", std::nullopt},
      {"a plain string", "id-1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(identitySubject(c.token), c.subject) << c.name;
  }
  // Both arguments must affect the id: the same sub in two pools gives two accounts, as do two
  // subs in one pool.
  EXPECT_NE(accountIdFor("pool", "a"), accountIdFor("pool", "b"));
  EXPECT_NE(accountIdFor("pool-1", "a"), accountIdFor("pool-2", "a"));
  EXPECT_EQ(accountIdFor("pool", "a").size(), 64u);
}

}  // namespace
}  // namespace tessaline
