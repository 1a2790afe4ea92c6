// Restoring an answer: the engine's own scan first, then the scope's stored map, longest
// placeholder first, in square and white square brackets.
#include <gtest/gtest.h>

#include "tests/privacy_fixture.hpp"

namespace tessaline::testing {
namespace {

class ChatRestoreTest : public PrivacyTest {
 protected:
  // One conversation belongs to no workspace and takes the global map, the other belongs to ws-a.
  // The check is an EXPECT because a fatal assertion cannot be used in a constructor.
  ChatRestoreTest() {
    addWorkspace("ws-a");
    EXPECT_TRUE(
        run("insert into conversations (id, workspace_id, started_at) values "
            "('c-global', null, 't'), ('c-a', 'ws-a', 't')"));
  }

  // `scanId` is Json so that a test can pass null, which leaves the engine out. The conversation
  // must be a string here, so the test without one makes the call itself.
  Outcome restore(Json scanId, const std::string& conversationId, const std::string& text) {
    return call(
        "chat_restore",
        {{"request", {{"scanId", scanId}, {"conversationId", conversationId}, {"text", text}}}});
  }
};

TEST_F(ChatRestoreTest, AppliesTheMapLongestFirstAndStableInBothBracketForms) {
  // An original may hold another placeholder: the order of replacement shows in the result.
  storeEntries("doc-1", std::nullopt,
               {{"[ORG_001]", "Acme [P_001]"},
                {"[AA_001]", "x [BB_001]"},
                {"[BB_001]", "y"},
                {"[P_001]", "Pat"},
                {"[LONGER_001]", "Zed [ORG_001]"}});
  // [LONGER_001] turns into "Zed [ORG_001]", then "Zed Acme [P_001]", then "Zed Acme Pat", since
  // the shorter ones follow. [AA_001] and [BB_001] are equally long: with BB first, the [BB_001]
  // inside AA's value would be left standing.
  EXPECT_EQ(restore(nullptr, "c-global",
                    "[LONGER_001]; \u27E6ORG_001\u27E7; [AA_001] \u27E6BB_001\u27E7; "
                    "[P_001] [P_001]; [UNKNOWN_001]")
                .value,
            (Json{{"text", "Zed Acme Pat; Acme Pat; x y y; Pat Pat; [UNKNOWN_001]"}}));
  EXPECT_TRUE(requests().empty());  // no scan: the engine is not asked
}

TEST_F(ChatRestoreTest, StoredPlaceholdersAModelWroteAlteredComeBackTooWhenTheyNameOne) {
  storeEntries(
      "doc-1", std::nullopt,
      {{"[EMAIL_3fa2b1c0d4e5_001]", "ana@example.org"}, {"[PERSON_3fa2b1c0d4e5_001]", "Ana Ruiz"}});
  // Changed letter case and lost brackets are accepted as long as the whole name matches a stored
  // one. Number 002 was not stored, [PERSON] lacks the rest of its name, and spaces in place of
  // the underscores do not count.
  EXPECT_EQ(restore(nullptr, "c-global",
                    "Dear [person_3FA2B1C0D4E5_001], at EMAIL_3fa2b1c0d4e5_001; not "
                    "[PERSON_3fa2b1c0d4e5_002], [PERSON] or person 3fa2b1c0d4e5 001")
                .value,
            (Json{{"text",
                   "Dear Ana Ruiz, at ana@example.org; not [PERSON_3fa2b1c0d4e5_002], [PERSON] or "
                   "person 3fa2b1c0d4e5 001"}}));
}

TEST_F(ChatRestoreTest, EngineRestoresFirstThenTheConversationsScope) {
  storeEntries("doc-g", std::nullopt, {{"[G_001]", "Global value"}});
  storeEntries("doc-a", "ws-a", {{"[W_001]", "Workspace value"}});
  // The reply keeps both stored placeholders, so whatever becomes of them afterwards is the work
  // of the map.
  answer("privacy.restore", {{"restoredText", "Dear Jane, [W_001] and [G_001]"}});
  // [G_001] stays although a global value exists: a workspace's conversation gets its own
  // workspace's entries and does not fall back on the global ones.
  EXPECT_EQ(restore("scan-3", "c-a", "Dear [PERSON_001], [W_001] and [G_001]").value,
            (Json{{"text", "Dear Jane, Workspace value and [G_001]"}}));
  // The engine receives the text as it was given, before any stored value has been put in.
  EXPECT_EQ(requestsFor("privacy.restore").back(),
            (Json{{"scanId", "scan-3"}, {"text", "Dear [PERSON_001], [W_001] and [G_001]"}}));
  // The same holds the other way round: a global conversation leaves the workspace's placeholder
  // alone.
  EXPECT_EQ(restore(nullptr, "c-global", "[W_001] and [G_001]").value,
            (Json{{"text", "[W_001] and Global value"}}));
}

TEST_F(ChatRestoreTest, WithoutAConversationOnlyTheScanIsRestored) {
  // A document under review has a scan and no conversation; no stored map applies to it.
  storeEntries("doc-g", std::nullopt, {{"[G_001]", "Global value"}});
  // [G_001] is left in the reply on purpose; were the global map applied, it would come back as
  // "Global value".
  answer("privacy.restore", {{"restoredText", "Jane and [G_001]"}});
  EXPECT_EQ(call("chat_restore", {{"request",
                                   {{"scanId", "scan-9"},
                                    {"conversationId", nullptr},
                                    {"text", "[PERSON_001] and [G_001]"}}}})
                .value,
            (Json{{"text", "Jane and [G_001]"}}));
}

TEST_F(ChatRestoreTest, MalformedRestoreIsRefused) {
  // No object at all, an object without the member, and a member that is not text.
  for (const Json& reply : {Json(nullptr), Json::object(), Json{{"restoredText", 5}}}) {
    SCOPED_TRACE(reply.dump());
    answer("privacy.restore", reply);
    EXPECT_EQ(restore("scan-3", "c-a", "text").value,
              vaultFailure("the engine returned a malformed restore"));
  }
}

TEST_F(ChatRestoreTest, UnknownConversationFailsAfterTheEngine) {
  const Json noConversation = vaultFailure("no conversation with that id exists in the vault");
  EXPECT_EQ(restore(nullptr, "c-none", "t").value, noConversation);
  answer("privacy.restore", {{"restoredText", "t"}});
  EXPECT_EQ(restore("scan-3", "c-none", "t").value, noConversation);
  // Of the two calls so far, the one without a scan did not reach the engine; the other did, and
  // failed on the conversation afterwards.
  EXPECT_EQ(requestsFor("privacy.restore").size(), 1u);
  refuse("privacy.restore", "That scan is not known.");
  // c-a exists, so the failure can come from the engine alone, and its message is passed on word
  // for word under engine_error.
  EXPECT_EQ(restore("scan-3", "c-a", "t").value,
            (Json{{"code", "engine_error"}, {"message", "That scan is not known."}}));
}

}  // namespace
}  // namespace tessaline::testing
