// Scanning a question: the hidden words in effect go to the engine as protected terms and the
// scope's stored values as known values with their placeholders and kinds, handed over as a
// named set the engine keeps; nothing of another scope goes.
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
    // An engine that holds no set: every question hands its scope's set over.
    answer("privacy.holdKnownValues", {{"held", false}});
  }

  // The scan request, with the known values of the set it names put in as `knownValues`.
  Json sentFor(Json workspaceId) {
    const size_t before = requestsFor("privacy.scanText").size();
    ok("chat_scan", {{"text", "question"}, {"workspaceId", workspaceId}});
    const std::vector<Json> sent = requestsFor("privacy.scanText");
    EXPECT_EQ(sent.size(), before + 1);
    return withValues(sent.back());
  }

  Json withValues(Json scan) {
    if (!scan.contains("knownValueSet")) return scan;
    const Json set = scan["knownValueSet"];
    scan.erase("knownValueSet");
    for (const Json& held : requestsFor("privacy.holdKnownValues")) {
      if (held.contains("knownValues") && held["name"] == set["name"] &&
          held["version"] == set["version"])
        scan["knownValues"] = held["knownValues"];
    }
    EXPECT_TRUE(scan.contains("knownValues")) << "the set named was never handed over";
    return scan;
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
  const Json sent = withValues(requestsFor("privacy.scanText").back());
  EXPECT_EQ(sent, (Json{{"text", "Ask about Orion"},
                        {"mode", "fast"},
                        {"protectedTerms", {"Acme", "Zeta", "Bravo secret"}},
                        {"knownValues", {known("Bravo Corp", "[B_001]")}}}));
  ok("chat_scan", {{"text", "x"}, {"workspaceId", nullptr}});
  EXPECT_EQ(requestsFor("privacy.scanText").back()["mode"], nullptr);
}

// The set is named by place and version: the same version while the place's documents stay as
// they are (and then not handed over again to an engine that holds it), a new one once a
// document is filed or deleted there, and nothing of it kept past the account's sign-out.
TEST_F(ChatScanTest, KeptValuesAreNamedUntilTheirDocumentsChangeOrTheAccountLeaves) {
  const auto nameOf = [&](Json workspaceId) {
    ok("chat_scan", {{"text", "question"}, {"workspaceId", workspaceId}});
    return requestsFor("privacy.scanText").back()["knownValueSet"];
  };
  const auto handedOver = [&] {
    std::size_t n = 0;
    for (const Json& r : requestsFor("privacy.holdKnownValues")) n += r.contains("knownValues");
    return n;
  };
  const Json first = nameOf("ws-a");
  EXPECT_EQ(first["name"], "w:ws-a");
  EXPECT_EQ(nameOf("ws-a"), first);
  const Json other = nameOf("ws-b");
  EXPECT_NE(other, first);

  answer("privacy.holdKnownValues", {{"held", true}});
  const std::size_t before = handedOver();
  EXPECT_EQ(nameOf("ws-a"), first);
  EXPECT_EQ(handedOver(), before);
  // The engine was asked about exactly that version, and nothing else went with it.
  EXPECT_EQ(requestsFor("privacy.holdKnownValues").back(), first);

  answer("privacy.holdKnownValues", {{"held", false}});
  storeEntries("doc-a2", "ws-a", {{"[O_009]", "Vega Holdings"}});
  const Json afterFiling = nameOf("ws-a");
  EXPECT_NE(afterFiling["version"], first["version"]);
  EXPECT_EQ(withValues(requestsFor("privacy.scanText").back())["knownValues"].back(),
            known("Vega Holdings", "[O_009]"));
  // Only the place whose documents changed reads its values again.
  EXPECT_EQ(nameOf("ws-b"), other);
  ok("document_delete", {{"id", "doc-a2"}});
  EXPECT_NE(nameOf("ws-a")["version"], afterFiling["version"]);
  EXPECT_EQ(withValues(requestsFor("privacy.scanText").back())["knownValues"].size(), 3u);
  EXPECT_EQ(nameOf("ws-b"), other);

  // Signed out, nothing is scanned; signed in again, the values are read afresh from the vault.
  const Json beforeSignOut = nameOf("ws-a");
  closeOpenAccount(state);
  EXPECT_EQ(call("chat_scan", {{"text", "q"}, {"workspaceId", nullptr}}).value["code"],
            "signed_out");
  openAccountOf(state, idToken("vault-test"));
  EXPECT_NE(nameOf("ws-a")["version"], beforeSignOut["version"]);
  // Another account has its own vault: no workspace of the first, no value of it.
  openAccountOf(state, idToken("someone-else", "person-2"));
  EXPECT_FALSE(sentFor(nullptr).contains("knownValues"));
}

// A place whose documents hide nothing names no set.
TEST_F(ChatScanTest, APlaceWithoutStoredValuesNamesNoSet) {
  addWorkspace("ws-empty");
  const std::size_t asked = requestsFor("privacy.holdKnownValues").size();
  EXPECT_FALSE(sentFor("ws-empty").contains("knownValueSet"));
  EXPECT_EQ(requestsFor("privacy.holdKnownValues").size(), asked);
}

TEST_F(ChatScanTest, UnknownWorkspaceIsRefusedBeforeTheEngine) {
  EXPECT_EQ(call("chat_scan", {{"text", "q"}, {"workspaceId", "ws-none"}}).value,
            vaultFailure("no workspace with that id exists in the vault"));
  // The workspace is checked before anything is sent, so a bad id never lets the question reach
  // the engine.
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
