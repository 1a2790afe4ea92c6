// The document methods on the engine's own scan store: process, rescan, filing and filed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "documents/filing_record.hpp"
#include "documents_fixtures.hpp"
#include "privacy/scan_store.hpp"
#include "protocol/method_table.hpp"

namespace {

using documents_fixtures::TempDir;
using documents_fixtures::writeFile;
using engine::Json;
using engine::MethodError;
using testing::HasSubstr;
using testing::Not;

// Calls the document methods through a method table as JSON in, JSON out. gtest builds a new
// fixture for each test, so the table and the folder are fresh, but the scans live in the
// process-wide `ScanStore::shared()` and outlast a test. That is why tests that open a scan finish
// with `document.filed` or `close`.
class DocumentMethods : public testing::Test {
 protected:
  DocumentMethods() { engine::registerDocumentMethods(table_); }

  Json call(const std::string& method, const Json& params) { return table_.at(method)(params); }

  // Left out, the terms go as an empty array and the scope as JSON null, so both keys are still
  // present in the request. Tests that need a key missing build their params by hand.
  Json process(const std::string& path, Json terms = Json::array(), Json scope = nullptr) {
    return call("document.process", Json{{"path", path},
                                         {"mode", "standard"},
                                         {"allowOcr", true},
                                         {"protectedTerms", std::move(terms)},
                                         {"termsScope", std::move(scope)}});
  }

  // Turns a refusal into its sentence so that tests can compare wording. Just `MethodError` is
  // caught: an exception of another type escapes and fails the test. Comparing with `EXPECT_NE`
  // against "(no failure)" proves a refusal without pinning its words.
  std::string failure(const std::string& method, const Json& params) {
    try {
      call(method, params);
    } catch (const MethodError& e) {
      return e.what();
    }
    return "(no failure)";
  }

  // Counts the whole shared store, whatever opened the scans, so tests compare it with a count
  // taken beforehand and not with zero.
  static std::size_t openScans() { return engine::privacy::ScanStore::shared().openScans(); }

  engine::MethodTable table_;
  TempDir dir_;
};

// Every entry's placeholder occurs in the text, and every placeholder in the text has one.
void expectCoversExactly(const Json& filing) {
  const std::string text = filing["sanitisedText"];
  std::vector<std::string> fromEntries;
  for (const auto& e : filing["entries"]) fromEntries.push_back(e["placeholder"]);
  // `placeholdersIn` returns its finds sorted and without repeats, so the entries are sorted to
  // match. They are not deduplicated: two entries with the same placeholder make the lists differ
  // and fail here.
  std::sort(fromEntries.begin(), fromEntries.end());
  EXPECT_EQ(fromEntries, engine::documents::placeholdersIn(text));
}

TEST_F(DocumentMethods, ProcessReadsScansAndReportsTheDocument) {
  const std::string path = dir_.file("brief.docx");
  writeFile(path,
            documents_fixtures::docx({"Write to alice.smith@example.com about Project Falcon."}));
  const Json reply = process(path, Json::array({"Project Falcon"}), "ws-1");

  const Json& doc = reply["document"];
  EXPECT_EQ(doc["filename"], "brief.docx");
  EXPECT_EQ(doc["format"], "docx");
  // A SHA-256 is 32 bytes, which is 64 characters in hex.
  EXPECT_EQ(doc["sha256"].get<std::string>().size(), 64u);
  EXPECT_GT(doc["sizeBytes"].get<std::int64_t>(), 0);
  // "Write to " is 9, the address 23, " about " 7, "Project Falcon" 14 and the full stop 1: 54 in
  // all, so the end of the paragraph adds nothing to the count.
  EXPECT_EQ(doc["characterCount"], 54);
  EXPECT_EQ(doc["usedOcr"], false);
  EXPECT_TRUE(doc["pageCount"].is_null());
  EXPECT_EQ(doc["degraded"], Json::array());

  const std::string text = reply["scan"]["sanitisedText"];
  EXPECT_THAT(text, Not(HasSubstr("alice.smith@example.com")));
  EXPECT_THAT(text, Not(HasSubstr("Project Falcon")));
  EXPECT_THAT(text, HasSubstr("[EMAIL_001]"));

  // Filing is asked for by scan id alone, so the file facts and the scope compared below must have
  // been kept with the scan when it was processed.
  const Json filing = call("document.filing", Json{{"scanId", reply["scan"]["scanId"]}});
  EXPECT_EQ(filing["document"]["filename"], "brief.docx");
  EXPECT_EQ(filing["document"]["sha256"], doc["sha256"]);
  EXPECT_EQ(filing["document"]["sizeBytes"], doc["sizeBytes"]);
  EXPECT_EQ(filing["document"]["characterCount"], 54);
  EXPECT_EQ(filing["document"]["usedOcr"], false);
  EXPECT_EQ(filing["document"]["termsScope"], "ws-1");
  EXPECT_EQ(filing["sanitisedText"], text);
  expectCoversExactly(filing);
  std::map<std::string, std::string> originals;
  // Keyed by original because the test does not fix which placeholder the term gets. Looking up an
  // original that is absent gives an empty string, so the check fails instead of throwing.
  for (const auto& e : filing["entries"]) originals[e["original"]] = e["category"];
  EXPECT_EQ(originals["alice.smith@example.com"], "email");
  EXPECT_EQ(originals["Project Falcon"], "customRule");

  call("document.filed", Json{{"scanId", reply["scan"]["scanId"]}});
}

TEST_F(DocumentMethods, RescanKeepsPlaceholdersAndCarriesOriginalsOver) {
  const std::string path = dir_.file("note.txt");
  writeFile(path, "Call bob.jones@example.com about the Harrow Street lease.\n");
  const Json first = process(path, Json::array(), nullptr);
  const std::string scanId = first["scan"]["scanId"];
  const std::string firstText = first["scan"]["sanitisedText"];
  ASSERT_THAT(firstText, HasSubstr("[EMAIL_001]"));

  // No path is sent: the prior scan id is what ties this request to the document. The reply is the
  // scan itself, without the "scan" wrapper that `document.process` puts round it.
  const Json again =
      call("document.rescan", Json{{"priorScanId", scanId},
                                   {"mode", "standard"},
                                   {"protectedTerms", Json::array({"Harrow Street"})},
                                   {"termsScope", "ws-2"}});
  // The id must stay the same, since the filing below uses the first id and expects the rescanned
  // text.
  EXPECT_EQ(again["scanId"], scanId);
  const std::string text = again["sanitisedText"];
  EXPECT_THAT(text, HasSubstr("[EMAIL_001]"));
  EXPECT_THAT(text, Not(HasSubstr("Harrow Street")));

  const Json filing = call("document.filing", Json{{"scanId", scanId}});
  EXPECT_EQ(filing["sanitisedText"], text);
  EXPECT_EQ(filing["document"]["termsScope"], "ws-2");  // the place it was last checked for
  expectCoversExactly(filing);
  std::map<std::string, std::string> byPlaceholder;
  for (const auto& e : filing["entries"]) byPlaceholder[e["placeholder"]] = e["original"];
  EXPECT_EQ(byPlaceholder["[EMAIL_001]"], "bob.jones@example.com");
  bool streetHidden = false;
  // The street's placeholder is not pinned, so the map is searched by original.
  for (const auto& [p, original] : byPlaceholder) streetHidden |= original == "Harrow Street";
  EXPECT_TRUE(streetHidden);
  call("document.filed", Json{{"scanId", scanId}});
}

TEST_F(DocumentMethods, FilingCoversPlaceholderShapedTextTheDocumentAlreadyHeld) {
  const std::string path = dir_.file("template.md");
  writeFile(path, "Fill in [PERSON_001] and [NAME] then mail carol@example.com.\n");
  const Json reply = process(path);
  const std::string scanId = reply["scan"]["scanId"];
  const Json filing = call("document.filing", Json{{"scanId", scanId}});
  // "[PERSON_001]" has the placeholder shape, so while it stands in the text it needs an entry;
  // "[NAME]" has no number and must have none.
  expectCoversExactly(filing);
  for (const auto& e : filing["entries"]) {
    if (e["original"] == "carol@example.com") continue;
    // The document's own "[PERSON_001]" maps to itself, so restoring gives back its words.
    EXPECT_EQ(e["placeholder"], e["original"]);
    EXPECT_EQ(e["original"], "[PERSON_001]");
  }
  call("document.filed", Json{{"scanId", scanId}});
}

// A finding the person keeps in clear during the review is filed as the text it was, with no
// map entry: a false finding never becomes a value hidden across the place.
TEST_F(DocumentMethods, FindingsKeptInClearAreFiledInClear) {
  const std::string path = dir_.file("form.txt");
  writeFile(path, "Client: Rajesh Kumar\nWrite to rajesh.kumar@example.in\n");
  const Json reply = process(path);
  const std::string scanId = reply["scan"]["scanId"];
  std::string person;
  for (const auto& r : reply["scan"]["redactions"])
    if (r["category"] == "person") person = r["placeholder"];
  // Stops here if no person was found, as the steps below would otherwise run with an empty
  // placeholder.
  ASSERT_FALSE(person.empty());
  // Goes straight to the store, the same shared one the methods use, so the next filing sees the
  // choice.
  engine::privacy::ScanStore::shared().keepInClear(scanId, {person});
  const Json filing = call("document.filing", Json{{"scanId", scanId}});
  EXPECT_THAT(filing["sanitisedText"].get<std::string>(), HasSubstr("Client: Rajesh Kumar\n"));
  expectCoversExactly(filing);
  for (const auto& e : filing["entries"]) EXPECT_NE(e["placeholder"], person);
  call("document.filed", Json{{"scanId", scanId}});
}

TEST_F(DocumentMethods, FiledDropsTheScan) {
  const std::string path = dir_.file("a.txt");
  writeFile(path, "Nothing much here.");
  const std::size_t before = openScans();
  // The id is copied into a string, as the reply it comes from is a temporary that ends with this
  // statement.
  const std::string scanId = process(path)["scan"]["scanId"];
  EXPECT_EQ(openScans(), before + 1);
  EXPECT_TRUE(call("document.filed", Json{{"scanId", scanId}}).is_null());
  EXPECT_EQ(openScans(), before);
  EXPECT_NE(failure("document.filing", Json{{"scanId", scanId}}), "(no failure)");
}

TEST_F(DocumentMethods, BadInputGetsASentenceAndLeavesNoScanOpen) {
  writeFile(dir_.file("empty.txt"), "");
  const std::size_t before = openScans();
  // Several cases pair a bad parameter with a missing file and still expect the parameter's
  // sentence, which fixes the order: parameters are checked before the file is looked for. A null
  // or absent mode is accepted, so those cases get as far as the file's own sentence.
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json{{"path", dir_.file("missing.pdf")}, {"mode", "standard"}},
       "The file could not be found. It may have been moved, renamed or deleted."},
      {Json{{"path", dir_.file("empty.txt")}, {"mode", nullptr}},
       "The file is empty, so there is nothing to read."},
      {Json{{"path", dir_.path().string()}}, "That is a folder, not a file. Choose a single file."},
      {Json{{"path", 42}}, "No file was given to read."},
      {Json{{"mode", "standard"}}, "No file was given to read."},
      {Json{{"path", dir_.file("missing.pdf")}, {"allowOcr", "yes"}},
       "Whether to read images was not understood."},
      {Json{{"path", dir_.file("missing.pdf")}, {"termsScope", 7}},
       "The place this document is for was not understood."},
  };
  for (const auto& [params, sentence] : cases) {
    SCOPED_TRACE(params.dump());
    EXPECT_EQ(failure("document.process", params), sentence);
  }
  // A mode the engine does not know is refused before the file is touched.
  EXPECT_NE(
      failure("document.process", Json{{"path", dir_.file("missing.pdf")}, {"mode", "paranoid"}}),
      "The file could not be found. It may have been moved, renamed or deleted.");
  EXPECT_EQ(openScans(), before);
}

TEST_F(DocumentMethods, OnlyDocumentScansAreFiled) {
  auto& store = engine::privacy::ScanStore::shared();
  // Scanned directly in the store, so no document is attached to it.
  const std::string chat =
      store.scan("Ask dana@example.com", engine::privacy::ScanOptions{}).json()["scanId"];
  const std::string sentence = "That scan is not of a document, so it cannot be filed as one.";
  EXPECT_EQ(failure("document.filing", Json{{"scanId", chat}}), sentence);
  EXPECT_EQ(failure("document.filed", Json{{"scanId", chat}}), sentence);
  EXPECT_EQ(failure("document.rescan", Json{{"priorScanId", chat}}), sentence);
  // The refused `document.filed` must not have dropped the scan. It is then closed by hand,
  // because the store is shared with the other tests.
  EXPECT_TRUE(store.contains(chat));
  store.close(chat);
  EXPECT_EQ(failure("document.filing", Json::object()), "No scan was named to file.");
  EXPECT_NE(failure("document.filing", Json{{"scanId", "no-such-scan"}}), "(no failure)");
}

TEST(DocumentPlaceholders, AreFoundTheWayTheHostFindsThem) {
  using engine::documents::placeholdersIn;
  EXPECT_THAT(placeholdersIn("[ORG_001] x [ORG_001] [PERSON_001]"),
              testing::ElementsAre("[ORG_001]", "[PERSON_001]"));
  // The results come sorted, not in text order. A name starts with a capital letter and may hold
  // digits and underscores, and the number here has three digits: "[ORG_01]", "[org_001]" and
  // "[2X_001]" each break one of these. Of "[[ORG_002]]" the inner part is found.
  EXPECT_THAT(placeholdersIn("[NAME] [ORG_01] [org_001] [[ORG_002]] [A_B2_003] [2X_001]"),
              testing::ElementsAre("[A_B2_003]", "[ORG_002]"));
  EXPECT_THAT(placeholdersIn("[ORG_001"), testing::IsEmpty());
}

}  // namespace
