// Scanning a question: the hidden words in effect go to the engine as protected terms and the
// scope's stored values as known values with their placeholders and kinds; nothing of another
// scope goes.
#include <gtest/gtest.h>

#include "tests/privacy_fixture.hpp"

namespace tessaline::testing {
namespace {

class ChatScanTest : public PrivacyTest {
 protected:
  ChatScanTest() {
    addWorkspace("ws-a");
    addWorkspace("ws-b");
    ok("protected_terms_save", {{"scope", "global"}, {"terms", {"Zeta", "Acme"}}});
    ok("protected_terms_save", {{"scope", "ws-a"}, {"terms", {"Acme", "Borealis"}}});
    ok("protected_terms_save", {{"scope", "ws-b"}, {"terms", Json::array({"Bravo secret"})}});
    // Trimmed, at least three characters (not bytes), each once.
    storeEntries("doc-g", std::nullopt,
                 {{"[P_001]", " Jane Doe\t"}, {"[P_002]", "Al"}, {"[P_003]", "Zeta"}});
    storeEntries("doc-a", "ws-a",
                 {{"[O_001]", "  Orion Ltd "},
                  {"[O_002]", "\xCE\xA9\xC3\xA9"},
                  {"[O_003]", "\xCE\xA9\xC3\xA9x"},
                  {"[O_004]", "Borealis"},
                  {"[O_005]", "Jo "}});
    storeEntries("doc-b", "ws-b", {{"[B_001]", "Bravo Corp"}});
    answer("privacy.scanText", {{"scanId", "scan-9"}, {"sanitisedText", "as the engine said"}});
  }

  Json sentFor(Json workspaceId) {
    const size_t before = requestsFor("privacy.scanText").size();
    ok("chat_scan", {{"text", "question"}, {"workspaceId", workspaceId}});
    const std::vector<Json> sent = requestsFor("privacy.scanText");
    EXPECT_EQ(sent.size(), before + 1);
    return sent.back();
  }

  static Json known(const char* value, const char* placeholder) {
    return Json{{"value", value}, {"placeholder", placeholder}, {"category", "person"}};
  }
};

TEST_F(ChatScanTest, WorkspaceQuestionCarriesGlobalWordsThenItsOwnThenItsValues) {
  const Json sent = sentFor("ws-a");
  EXPECT_EQ(sent["protectedTerms"], (Json{"Acme", "Zeta", "Borealis"}));
  // A stored value that is also a hidden word still goes with its placeholder.
  EXPECT_EQ(sent["knownValues"],
            (Json{known("Orion Ltd", "[O_001]"), known("\xCE\xA9\xC3\xA9x", "[O_003]"),
                  known("Borealis", "[O_004]")}));
}

TEST_F(ChatScanTest, GlobalQuestionCarriesOnlyGlobalWordsAndValues) {
  const Json sent = sentFor(nullptr);
  EXPECT_EQ(sent["protectedTerms"], (Json{"Acme", "Zeta"}));
  EXPECT_EQ(sent["knownValues"], (Json{known("Jane Doe", "[P_001]"), known("Zeta", "[P_003]")}));
}

TEST_F(ChatScanTest, SendsTheTextAndModeAndReturnsTheScanUnchanged) {
  EXPECT_EQ(
      ok("chat_scan", {{"text", "Ask about Orion"}, {"workspaceId", "ws-b"}, {"mode", "fast"}}),
      (Json{{"scanId", "scan-9"}, {"sanitisedText", "as the engine said"}}));
  const Json sent = requestsFor("privacy.scanText").back();
  EXPECT_EQ(sent, (Json{{"text", "Ask about Orion"},
                        {"mode", "fast"},
                        {"protectedTerms", {"Acme", "Zeta", "Bravo secret"}},
                        {"knownValues", {known("Bravo Corp", "[B_001]")}}}));
  ok("chat_scan", {{"text", "x"}, {"workspaceId", nullptr}});
  EXPECT_EQ(requestsFor("privacy.scanText").back()["mode"], nullptr);
}

TEST_F(ChatScanTest, UnknownWorkspaceIsRefusedBeforeTheEngine) {
  EXPECT_EQ(call("chat_scan", {{"text", "q"}, {"workspaceId", "ws-none"}}).value,
            vaultFailure("no workspace with that id exists in the vault"));
  EXPECT_TRUE(requests().empty());
}

TEST_F(ChatScanTest, TermsInEffectAreGlobalFirstWithoutRepeats) {
  EXPECT_EQ(ok("protected_terms_in_effect", {{"workspaceId", "ws-a"}}),
            (Json{"Acme", "Zeta", "Borealis"}));
  EXPECT_EQ(ok("protected_terms_in_effect", {{"workspaceId", nullptr}}), (Json{"Acme", "Zeta"}));
  // An unknown workspace has Global memory's words alone; stored values are never listed.
  EXPECT_EQ(ok("protected_terms_in_effect", {{"workspaceId", "ws-none"}}), (Json{"Acme", "Zeta"}));
  EXPECT_TRUE(requests().empty());
}

}  // namespace
}  // namespace tessaline::testing
