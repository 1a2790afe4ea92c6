// Every kind of file read and scanned through the real engine over its line protocol, and a
// damaged file answered with a sentence while the engine keeps serving.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "documents_fixtures.hpp"
#include "protocol_engine_process.hpp"

namespace {

using documents_fixtures::TempDir;
using documents_fixtures::writeFile;
using Json = nlohmann::json;
using testing::HasSubstr;
using testing::Not;

// Drives a separate engine process with requests and checks the replies. One test sends the same
// address through a range of file formats, then takes an image through filing and filed; the other
// sends a truncated document followed by a good one. Each test keeps a single engine for its
// files, so a crash or leftover state from one file would show in the next. Where a refusal is
// expected the test uses request, which returns the whole reply with its ok flag, while call gives
// the result directly.
constexpr const char* kEmail = "dora.lee@example.com";

Json processParams(const std::string& path) {
  return Json{{"path", path},
              {"mode", "standard"},
              {"allowOcr", true},
              {"protectedTerms", Json::array()},
              {"termsScope", nullptr}};
}

TEST(DocumentProtocol, ReadsAndScansEveryFormat) {
  namespace fx = documents_fixtures;
  TempDir dir;
  const std::string line = std::string("Write to ") + kEmail + " today.";
  // Each row holds a file name, the file's bytes and the format expected in the reply. The names
  // "markdown", "text" and "code" differ from the extensions md, txt and js.
  const std::vector<std::tuple<std::string, std::string, std::string>> files = {
      {"a.pdf", fx::textPdf({{line}}), "pdf"},
      {"a.docx", fx::docx({line}), "docx"},
      {"a.xlsx", fx::xlsx({{"Sheet1", {{"=" + line}}}}), "xlsx"},
      {"a.pptx", fx::pptx({{line, ""}}), "pptx"},
      {"a.odt", fx::odt("<text:p>" + line + "</text:p>"), "odt"},
      {"a.rtf", "{\\rtf1\\ansi " + line + "\\par}", "rtf"},
      {"a.html", "<p>" + line + "</p>", "html"},
      {"a.md", "# Note\n" + line, "markdown"},
      {"a.csv", "who,what\n" + std::string(kEmail) + ",write", "csv"},
      {"a.tsv", "who\twhat\n" + std::string(kEmail) + "\twrite", "tsv"},
      {"a.txt", line, "text"},
      {"a.js", "const to = '" + std::string(kEmail) + "';", "code"},
  };
  EngineProcess engine;
  for (const auto& [name, bytes, format] : files) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), bytes);
    const Json result = engine.call("document.process", processParams(dir.file(name)));
    EXPECT_EQ(result["document"]["format"], format);
    // A loose lower bound, as the extracted length varies by format; the plain text line alone has
    // 36 characters.
    EXPECT_GT(result["document"]["characterCount"].get<long>(), 10);
    const std::string text = result["scan"]["sanitisedText"];
    EXPECT_THAT(text, Not(HasSubstr(kEmail)));
    // The same engine handles the whole list, yet numbering starts at 001 for each file, so
    // placeholder numbers belong to a scan and not to the engine.
    EXPECT_THAT(text, HasSubstr("[EMAIL_001]"));
    // These scans are never filed, so they are closed through the privacy method instead.
    engine.call("privacy.closeScan", Json{{"scanId", result["scan"]["scanId"]}});
  }

  writeFile(dir.file("scan.png"), fx::fixture("scanned-invoice.png"));
  const Json image = engine.call("document.process", processParams(dir.file("scan.png")));
  EXPECT_EQ(image["document"]["format"], "png");
  // The picture has no text layer, so its characters can come only from OCR, and the flag must say
  // so.
  EXPECT_EQ(image["document"]["usedOcr"], true);
  EXPECT_GT(image["document"]["characterCount"].get<long>(), 40);

  // The whole round: filing, then filed.
  const std::string scanId = image["scan"]["scanId"];
  const Json filing = engine.call("document.filing", Json{{"scanId", scanId}});
  EXPECT_EQ(filing["document"]["filename"], "scan.png");
  EXPECT_EQ(filing["document"]["usedOcr"], true);
  EXPECT_TRUE(filing["document"]["termsScope"].is_null());
  EXPECT_EQ(filing["sanitisedText"], image["scan"]["sanitisedText"]);
  EXPECT_TRUE(engine.call("document.filed", Json{{"scanId", scanId}}).is_null());
  EXPECT_EQ(engine.request("document.filing", Json{{"scanId", scanId}})["ok"], false);
}

TEST(DocumentProtocol, DamagedFilesGetASentenceAndTheEngineCarriesOn) {
  TempDir dir;
  const std::string docx = documents_fixtures::docx({"A long enough paragraph to be cut in half."});
  // A docx is a zip archive with its directory at the end, so keeping the first half loses the
  // index needed to open it.
  writeFile(dir.file("cut.docx"), docx.substr(0, docx.size() / 2));
  EngineProcess engine;
  const Json reply = engine.request("document.process", processParams(dir.file("cut.docx")));
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["error"]["message"], "This Word document is damaged and could not be opened.");

  // Sent to the same process that just refused the damaged file, which shows that the error did
  // not end it.
  writeFile(dir.file("fine.txt"), std::string("Still reading: ") + kEmail);
  const Json next = engine.call("document.process", processParams(dir.file("fine.txt")));
  EXPECT_THAT(next["scan"]["sanitisedText"].get<std::string>(), HasSubstr("[EMAIL_001]"));
}

}  // namespace
