// Finding conversations by their titles and the words of their turns, on a real vault file.
#include <gtest/gtest.h>

#include <regex>

#include "tests/vault_fixture.hpp"

namespace tessaline {
namespace {

using testing::VaultTest;

class ConversationSearch : public VaultTest {
 protected:
  void conversation(const std::string& id, Json workspaceId, const std::string& title,
                    const std::string& startedAt) {
    ok("conversation_save",
       {{"record",
         {{"id", id}, {"workspaceId", workspaceId}, {"title", title}, {"startedAt", startedAt}}}});
  }
  void turn(const std::string& conversationId, const std::string& role,
            const std::string& content) {
    const std::string id = conversationId + "-" + std::to_string(++turns_);
    ok("conversation_append_turn",
       {{"record",
         {{"id", id},
          {"conversationId", conversationId},
          {"role", role},
          {"content", content},
          {"model", role == "assistant" ? Json("offline") : Json(nullptr)},
          {"occurredAt", "2027-01-02T10:00:" + std::to_string(10 + turns_) + "Z"}}}});
  }
  std::vector<std::string> found(const std::string& text) {
    std::vector<std::string> ids;
    for (const Json& m : ok("conversation_search", {{"text", text}}))
      ids.push_back(m["conversationId"]);
    return ids;
  }

  void SetUp() override {
    ok("workspace_save", {{"record",
                           {{"id", "w"},
                            {"name", "Müller lease"},
                            {"description", ""},
                            {"createdAt", "c"},
                            {"updatedAt", "u"}}}});
    conversation("lease", "w", "Lease renewal for Müller GmbH", "2027-01-01T09:00:00Z");
    turn("lease", "user", "Can you check the notice period in the lease for Unit 4?");
    turn("lease", "assistant",
         "The **notice period** is three months, counted from the end of a calendar month.\n\n"
         "---\n**Sources and checks**\n- [S1] Lease agreement, clause 14 (cited)");
    conversation("tax", nullptr, "Steuererklärung 2026", "2027-01-01T10:00:00Z");
    turn("tax", "user", "Welche Belege brauche ich für das Büro in der Hauptstraße?");
    conversation("rent", nullptr, "", "2027-01-01T11:00:00Z");
    turn("rent", "user", "किरायेदार के साथ किराया समझौता कब खत्म होता है?");
    // The same name as typed on a keyboard that writes the accent as a mark of its own.
    turn("rent", "assistant", "Herr Mu\u0308ller signed on 3 March.");
  }

 private:
  int turns_ = 0;
};

TEST_F(ConversationSearch, FindsEveryWordInTitlesAndTurnsInAnyCase) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"notice period", {"lease"}},
      {"NOTICE", {"lease"}},
      {"müller", {"rent", "lease"}},  // a turn (decomposed accent) and a title
      {"MÜLLER notice", {"lease"}},   // one word in the title, one in a turn
      {"HAUPTSTRASSE", {"tax"}},      // "ß" folds to "ss"
      {"steuererklärung", {"tax"}},
      {"समझौता", {"rent"}},
      {"clause 14", {"lease"}},    // the notes under an answer are shown too
      {"notice Hauptstraße", {}},  // the words are in different conversations
      {"   \n ", {}},
      {"%", {}},  // no wildcard: nothing holds a "%"
      {"_", {}},
      {"'; delete from conversations; --", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.text), c.expected) << c.text;
  EXPECT_EQ(ok("conversation_list").size(), 3u);
}

TEST_F(ConversationSearch, SaysWhereTheWordsWereFound) {
  Json lease = ok("conversation_search", {{"text", "müller"}})[1];
  EXPECT_EQ(lease["conversationId"], "lease");
  EXPECT_TRUE(lease["inTitle"].get<bool>());
  EXPECT_TRUE(lease["excerpt"].is_null());  // only the title holds it

  Json period = ok("conversation_search", {{"text", "period"}})[0];
  EXPECT_FALSE(period["inTitle"].get<bool>());
  // From the first turn that holds it, on one line.
  EXPECT_EQ(period["excerpt"], "Can you check the notice period in the lease for Unit 4?");

  // "İ" folds to more bytes than it takes: the piece is still cut around the word as shown.
  std::string dotted;
  for (int i = 0; i < 100; ++i) dotted += "İ";
  turn("tax", "assistant", dotted + " Quittung\n\n" + std::string(200, 'y'));
  const std::string piece = ok("conversation_search", {{"text", "QUITTUNG"}})[0]["excerpt"];
  EXPECT_EQ(piece, "…Quittung…");

  // Cut between words on both sides.
  std::string words;
  for (int i = 0; i < 30; ++i) words += "Beleg" + std::to_string(i) + " ";
  turn("tax", "user", words + "Kontoauszug " + words);
  const std::string cut = ok("conversation_search", {{"text", "kontoauszug"}})[0]["excerpt"];
  EXPECT_TRUE(
      std::regex_match(cut, std::regex("…Beleg\\d+ (Beleg\\d+ )*Kontoauszug( Beleg\\d+)+…")))
      << cut;
}

TEST_F(ConversationSearch, AnUnreadableTurnFailsTheSearch) {
  ASSERT_TRUE(run("update conversation_turns set content = 'AAAA' where conversation_id = 'tax'"));
  testing::Outcome out = call("conversation_search", {{"text", "anything"}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.value, testing::vaultFailure("a stored value could not be unsealed"));
}

}  // namespace
}  // namespace tessaline
