// Filing a scanned document: the checks on the engine's filing record, the placeholders given
// the document's tag, duplicates and the second commit of one scan.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "tests/privacy_fixture.hpp"
#include "vault/seal.hpp"

namespace tessaline::testing {
namespace {

// Each test scripts the engine's replies with answer or refuse, runs a document command, then
// checks the reply, the vault's rows and the requests the engine received. A commit asks
// document.filing, checks that record against the chosen destination and against its own text,
// stores the document and its map, and last sends document.filed so the engine can drop the scan.
// A scripted reply stays in force until it is replaced, which is why one answer can serve two
// commits. Refusal tests also count rows, since an error must leave the vault as it was.
constexpr const char* kMalformedFiling = "the engine returned a malformed filing";
constexpr const char* kMalformedEntry = "the engine returned a malformed map entry";
constexpr const char* kMismatch = "the scan does not match the document it is being filed against";
constexpr const char* kDestination =
    "the destination changed since this file was scanned — rescan it against that place first";
// SHA-256 of "doc-scan-1", first 12 hex digits.
constexpr const char* kTag = "d9c2c744ee04";

// The scope lands in termsScope, where null stands for Global memory. [ORG_001] occurs twice in
// the text but has one entry, so a stored count of 2 means entries and not occurrences. The second
// entry leaves out its category on purpose. Text and entries must name the same placeholders, so a
// change to one needs the matching change in the other.
Json goodFiling(Json scope = nullptr) {
  return Json{
      {"document",
       {{"filename", "letter.txt"},
        {"sha256", "aa11"},
        {"sizeBytes", 120},
        {"characterCount", 118},
        {"usedOcr", false},
        {"termsScope", scope}}},
      {"sanitisedText", "[ORG_001] hired [PERSON_001]; [ORG_001] pays."},
      {"entries",
       {{{"placeholder", "[ORG_001]"}, {"original", "Acme Ltd"}, {"category", "organization"}},
        {{"placeholder", "[PERSON_001]"}, {"original", "Jane Roe"}}}}};
}

class DocumentCommitTest : public PrivacyTest {
 protected:
  // The defaults of commit and goodFiling agree on Global memory. It returns the Outcome, not just
  // the value of a success, so refusals can be compared too.
  Outcome commit(const std::string& scanId = "scan-1", Json workspaceId = nullptr) {
    return call("document_commit", {{"scanId", scanId}, {"workspaceId", workspaceId}});
  }
};

TEST_F(DocumentCommitTest, StoresTaggedPlaceholdersAndSealedOriginals) {
  answer("document.filing", goodFiling());
  answer("document.filed", nullptr);
  // The document's id is the scan's id behind "doc-", which lets a repeated commit of the scan
  // find the same document.
  EXPECT_EQ(ok("document_commit", {{"scanId", "scan-1"}, {"workspaceId", nullptr}}),
            (Json{{"id", "doc-scan-1"}, {"stored", 2}}));

  Json list = ok("document_list", {{"workspaceId", nullptr}});
  ASSERT_EQ(list.size(), 1u);
  // The tag goes between the kind and the number: [ORG_001] becomes [ORG_d9c2c744ee04_001]. As it
  // comes from the document's id, another document's [ORG_001] gets a different placeholder.
  const std::string org = std::string("[ORG_") + kTag + "_001]";
  const std::string person = std::string("[PERSON_") + kTag + "_001]";
  EXPECT_EQ(list[0]["sanitisedText"], org + " hired " + person + "; " + org + " pays.");
  EXPECT_EQ(list[0]["filename"], "letter.txt");
  EXPECT_EQ(list[0]["sizeBytes"], 120);
  EXPECT_EQ(list[0]["workspaceId"], nullptr);

  // Reading the table directly shows what is at rest, before a command has unsealed it. Ordering
  // by id relies on entries being inserted in the filing's order.
  Rows rows = sql("select placeholder, original, category from redaction_map_entries order by id");
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0][0], org);
  EXPECT_EQ(rows.rows[0][2], "organization");
  EXPECT_EQ(rows.rows[1][0], person);
  // The entry came without a category, which is accepted and stored as "unknown".
  EXPECT_EQ(rows.rows[1][2], "unknown");
  EXPECT_EQ(unseal(key, rows.rows[0][1]), "Acme Ltd");  // sealed, not in the clear
  // The list above returned this text readable, so a column without the word "hired" shows that
  // the text is sealed as well as the originals.
  EXPECT_EQ(sql("select sanitised_text from documents").rows[0][0].find("hired"),
            std::string::npos);

  // The engine knows the scan by its own id, so that is what is sent, not the document's id.
  ASSERT_EQ(requestsFor("document.filed").size(), 1u);
  EXPECT_EQ(requestsFor("document.filed")[0], (Json{{"scanId", "scan-1"}}));
}

TEST_F(DocumentCommitTest, BracketedTextOutsideTheGrammarNeedsNoEntry) {
  Json filing = goodFiling();
  // Only the inner [ORG_001] of the doubled brackets counts as a placeholder and gets the tag. The
  // others miss the grammar: no number, two digits, lower case, a leading digit, a doubled
  // underscore. They stay as written and do not count as placeholders lacking an entry.
  filing["sanitisedText"] = "See [[ORG_001]], [Note], [ID_01], [org_001], [1A_001] and [A__001].";
  filing["entries"] = {{{"placeholder", "[ORG_001]"}, {"original", "Acme Ltd"}}};
  answer("document.filing", filing);
  answer("document.filed", nullptr);
  EXPECT_EQ(commit().value["stored"], 1);
  EXPECT_EQ(ok("document_list", {{"workspaceId", nullptr}})[0]["sanitisedText"],
            std::string("See [[ORG_") + kTag +
                "_001]], [Note], [ID_01], [org_001], [1A_001] and [A__001].");
}

// Each case spoils a fresh good filing and names the refusal it must cause. All of them run
// against one vault, so the counts after the loop cover the whole table.
TEST_F(DocumentCommitTest, RefusesABadFilingAndStoresNothing) {
  using Change = std::function<void(Json&)>;
  struct Case {
    const char* name;
    Change change;
    const char* message;
  };
  // The size cases separate type from range: 1.5 is a number but not whole, and
  // 9223372036854775808 is whole but one past the largest signed 64-bit value. A termsScope of 0
  // is reported as a changed destination rather than a malformed filing, because it is simply not
  // equal to the null being committed to.
  const std::vector<Case> cases = {
      {"not an object", [](Json& f) { f = "filing"; }, kMalformedFiling},
      {"no document", [](Json& f) { f.erase("document"); }, kMalformedFiling},
      {"document not an object", [](Json& f) { f["document"] = "x"; }, kMalformedFiling},
      {"no text", [](Json& f) { f.erase("sanitisedText"); }, kMalformedFiling},
      {"text not a string", [](Json& f) { f["sanitisedText"] = 1; }, kMalformedFiling},
      {"no filename", [](Json& f) { f["document"].erase("filename"); }, kMalformedFiling},
      {"sha256 a number", [](Json& f) { f["document"]["sha256"] = 7; }, kMalformedFiling},
      {"size a string", [](Json& f) { f["document"]["sizeBytes"] = "120"; }, kMalformedFiling},
      {"size a fraction", [](Json& f) { f["document"]["sizeBytes"] = 1.5; }, kMalformedFiling},
      {"size past int64", [](Json& f) { f["document"]["sizeBytes"] = 9223372036854775808ull; },
       kMalformedFiling},
      {"no character count", [](Json& f) { f["document"].erase("characterCount"); },
       kMalformedFiling},
      {"usedOcr a string", [](Json& f) { f["document"]["usedOcr"] = "no"; }, kMalformedFiling},
      {"scanned for a workspace", [](Json& f) { f["document"]["termsScope"] = "ws-a"; },
       kDestination},
      {"scope of another kind", [](Json& f) { f["document"]["termsScope"] = 0; }, kDestination},
      {"no entries", [](Json& f) { f.erase("entries"); }, kMalformedFiling},
      {"entries an object", [](Json& f) { f["entries"] = Json::object(); }, kMalformedFiling},
      {"entry not an object", [](Json& f) { f["entries"][1] = "x"; }, kMalformedEntry},
      {"entry without original", [](Json& f) { f["entries"][1].erase("original"); },
       kMalformedEntry},
      {"placeholder a number", [](Json& f) { f["entries"][0]["placeholder"] = 3; },
       kMalformedEntry},
      {"entry not in the text",
       [](Json& f) {
         // This entry is well formed, but the text does not use it. The next case is the reverse,
         // a placeholder in the text whose entry is gone; both directions must match.
         f["entries"].push_back({{"placeholder", "[DATE_001]"}, {"original", "May"}});
       },
       kMismatch},
      {"text placeholder without entry", [](Json& f) { f["entries"].erase(1); }, kMismatch},
      {"entry outside the grammar",
       [](Json& f) {
         // [x_1] is in both the text and the entries and is still refused: the grammar does not
         // recognise it in the text, so its entry counts as unused.
         f["sanitisedText"] = "[ORG_001] hired [PERSON_001] and [x_1].";
         f["entries"].push_back({{"placeholder", "[x_1]"}, {"original", "Bob"}});
       },
       kMismatch},
  };
  // The cases share scan-1, so one wrongly accepted filing would also upset those after it: a
  // stored scan's commit is answered from the vault.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json filing = goodFiling();
    c.change(filing);
    answer("document.filing", filing);
    EXPECT_EQ(commit().value, vaultFailure(c.message));
  }
  EXPECT_EQ(count("documents"), "0");
  EXPECT_EQ(count("redaction_map_entries"), "0");
  // A refused scan must stay with the engine, so document.filed may not be sent for it.
  EXPECT_TRUE(requestsFor("document.filed").empty());
}

TEST_F(DocumentCommitTest, DestinationMustMatchTheScanInBothDirections) {
  // The workspace has to exist, or the commit would fail on the unknown id before the scopes are
  // compared.
  addWorkspace("ws-a");
  answer("document.filing", goodFiling());  // scanned for Global memory
  EXPECT_EQ(commit("scan-1", "ws-a").value, vaultFailure(kDestination));
  answer("document.filing", goodFiling("ws-b"));
  EXPECT_EQ(commit("scan-1", "ws-a").value, vaultFailure(kDestination));
  answer("document.filed", nullptr);
  answer("document.filing", goodFiling("ws-a"));
  // The same scan id succeeds after two refusals, so a refusal leaves nothing behind that blocks a
  // later commit.
  EXPECT_EQ(commit("scan-1", "ws-a").value["stored"], 2);
  EXPECT_TRUE(ok("document_list", {{"workspaceId", nullptr}}).empty());
  EXPECT_EQ(ok("document_list", {{"workspaceId", "ws-a"}}).size(), 1u);
}

TEST_F(DocumentCommitTest, SecondCommitOfOneScanStoresNothingMore) {
  answer("document.filing", goodFiling());
  answer("document.filed", nullptr);
  Json first = commit().value;
  Json second = commit().value;
  EXPECT_EQ(second, first);
  // The repeat reports the document's 2 entries again, not 0 for having added none.
  EXPECT_EQ(second["stored"], 2);
  EXPECT_EQ(count("documents"), "1");
  EXPECT_EQ(count("redaction_map_entries"), "2");
  EXPECT_EQ(requestsFor("document.filed").size(), 1u);
}

TEST_F(DocumentCommitTest, SecondCommitNeedsNoEngineOnceFiled) {
  // An engine drops a scan once it is filed; the repeated commit must still succeed.
  answer("document.filing", goodFiling());
  answer("document.filed", nullptr);
  Json first = commit().value;
  // This replaces the good answer, so the equal reply below has to come from what the vault
  // already holds.
  refuse("document.filing", "That scan is not known.");
  EXPECT_EQ(commit().value, first);
}

TEST_F(DocumentCommitTest, SameFileTwiceInOnePlaceIsRefused) {
  addWorkspace("ws-a");
  answer("document.filed", nullptr);
  answer("document.filing", goodFiling());
  ASSERT_TRUE(commit("scan-1").ok);
  // The filing is still the one scripted above but the scan id is new, so the refusal depends on
  // the file's record and not on the document's id.
  EXPECT_EQ(commit("scan-2").value, vaultFailure("that document is already stored in this place"));
  EXPECT_EQ(count("documents"), "1");
  EXPECT_EQ(count("redaction_map_entries"), "2");
  // The same file in another place is a document of its own.
  answer("document.filing", goodFiling("ws-a"));
  EXPECT_TRUE(commit("scan-3", "ws-a").ok);
  EXPECT_EQ(count("redaction_map_entries"), "4");
}

TEST_F(DocumentCommitTest, UnknownWorkspaceNeverReachesTheEngine) {
  for (const char* command : {"document_begin", "document_rescan", "document_commit"}) {
    SCOPED_TRACE(command);
    // One set of arguments serves all three commands. No engine reply is scripted, because the
    // workspace check has to come before the first request.
    Json args = {{"path", "/tmp/x"}, {"scanId", "s"}, {"workspaceId", "ws-none"}};
    EXPECT_EQ(call(command, args).value,
              vaultFailure("no workspace with that id exists in the vault"));
  }
  EXPECT_TRUE(requests().empty());
}

TEST_F(DocumentCommitTest, EngineFailuresComeThroughAndAFailedDropKeepsTheDocument) {
  refuse("document.filing", "That scan is not known.");
  EXPECT_EQ(commit().value,
            (Json{{"code", "engine_error"}, {"message", "That scan is not known."}}));
  EXPECT_EQ(count("documents"), "0");

  answer("document.filing", goodFiling());
  // The drop is requested after the rows are written, so its failure reaches the caller while the
  // document stays stored. An error here does not mean that nothing was saved.
  refuse("document.filed", "Could not drop the scan.");
  EXPECT_EQ(commit().value["code"], "engine_error");
  EXPECT_EQ(count("documents"), "1");
}

TEST_F(DocumentCommitTest, BeginAndRescanSendTheTermsInEffect) {
  addWorkspace("ws-a");
  ok("protected_terms_save", {{"scope", "global"}, {"terms", {"Zeta", "Alpha"}}});
  // Global terms come first in sorted order, then the workspace's own, with repeats dropped: Zeta,
  // Alpha plus Alpha, Beta gives Alpha, Zeta, Beta.
  ok("protected_terms_save", {{"scope", "ws-a"}, {"terms", {"Alpha", "Beta"}}});
  const Json processed = {{"document", {{"filename", "a.txt"}}}, {"scan", {{"scanId", "s1"}}}};
  answer("document.process", processed);
  answer("document.rescan", {{"scanId", "s1"}});

  // Left-out options are filled in before the request goes out: mode as null and allowOcr as true.
  EXPECT_EQ(ok("document_begin", {{"path", "/tmp/a.txt"}, {"workspaceId", "ws-a"}}), processed);
  ok("document_begin",
     {{"path", "/tmp/b.txt"}, {"workspaceId", nullptr}, {"mode", "fast"}, {"allowOcr", false}});
  EXPECT_EQ(ok("document_rescan", {{"scanId", "s1"}, {"workspaceId", "ws-a"}}),
            (Json{{"scanId", "s1"}}));

  const std::vector<Json> begun = requestsFor("document.process");
  ASSERT_EQ(begun.size(), 2u);
  EXPECT_EQ(begun[0], (Json{{"path", "/tmp/a.txt"},
                            {"mode", nullptr},
                            {"allowOcr", true},
                            {"protectedTerms", {"Alpha", "Zeta", "Beta"}},
                            {"termsScope", "ws-a"}}));
  EXPECT_EQ(begun[1]["allowOcr"], false);
  EXPECT_EQ(begun[1]["mode"], "fast");
  EXPECT_EQ(begun[1]["protectedTerms"], (Json{"Alpha", "Zeta"}));
  EXPECT_EQ(begun[1]["termsScope"], nullptr);
  // A rescan passes the old scan's id as priorScanId and sends no allowOcr. It carries the terms
  // and scope afresh, since the scope is what a later commit is checked against.
  EXPECT_EQ(requestsFor("document.rescan")[0], (Json{{"priorScanId", "s1"},
                                                     {"mode", nullptr},
                                                     {"protectedTerms", {"Alpha", "Zeta", "Beta"}},
                                                     {"termsScope", "ws-a"}}));
}

TEST_F(DocumentCommitTest, ListKeepsScopesApartAndDeleteTakesTheMapAlong) {
  addWorkspace("ws-a");
  storeEntries("doc-g", std::nullopt, {{"[A_001]", "Alpha"}});
  storeEntries("doc-w", "ws-a", {{"[B_001]", "Beta"}});
  Json global = ok("document_list", {{"workspaceId", nullptr}});
  ASSERT_EQ(global.size(), 1u);
  EXPECT_EQ(global[0]["id"], "doc-g");
  EXPECT_EQ(ok("document_list", {{"workspaceId", "ws-a"}})[0]["id"], "doc-w");

  EXPECT_EQ(ok("document_delete", {{"id", "doc-w"}}), nullptr);
  // Deleting an unknown id succeeds with null, just like a real deletion, and leaves the other
  // rows alone.
  EXPECT_EQ(ok("document_delete", {{"id", "doc-never"}}), nullptr);
  EXPECT_EQ(count("documents"), "1");
  EXPECT_EQ(count("redaction_map_entries"), "1");
}

}  // namespace
}  // namespace tessaline::testing
