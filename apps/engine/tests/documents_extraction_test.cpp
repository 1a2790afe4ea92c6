// Reading every supported kind of file into text, and refusing bad input with a sentence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "documents/extract_document.hpp"
#include "documents/reading_failure.hpp"
#include "documents_fixtures.hpp"

namespace {

using documents_fixtures::TempDir;
using documents_fixtures::writeFile;
using engine::documents::extractDocument;
using engine::documents::ReadingFailure;
using testing::HasSubstr;
using testing::Not;

struct FormatCase {
  std::string name;                   // file name
  std::string bytes;                  // content
  std::string format;                 // expected format
  std::vector<std::string> expected;  // substrings of the text
  std::vector<std::string> absent;    // substrings that must not appear
  std::optional<std::int64_t> pages;  // expected pageCount
};

std::string utf16le(const std::u16string& s, bool bom) {
  std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
  for (const char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::vector<FormatCase> formatCases() {
  namespace fx = documents_fixtures;
  return {
      {"notes.txt",
       "Dear Zoë,\r\nthe fee is €300.\r\n",
       "text",
       {"Dear Zoë,\nthe fee is €300."},
       {"\r"},
       {}},
      {"utf16.txt", utf16le(u"Grüße from Łódź 𝄞", true), "text", {"Grüße from Łódź 𝄞"}, {}, {}},
      {"utf16-nobom.txt",
       utf16le(u"Plain words without a mark, Ærø.", false),
       "text",
       {"Plain words without a mark, Ærø."},
       {},
       {}},
      // Latin-1 / Windows-1252 bytes: é, smart quotes, euro.
      {"latin1.txt",
       "Caf\xE9 \x93quoted\x94 \x80"
       "5",
       "text",
       {"Café “quoted” €5"},
       {},
       {}},
      {"readme.md",
       "# Title\n\nSee **Alice Smith**.\n",
       "markdown",
       {"# Title", "**Alice Smith**"},
       {},
       {}},
      {"people.csv",
       "name,email\n\"Smith, Alice\",alice@example.com\n\"multi\nline\",\"say \"\"hi\"\"\"\n",
       "csv",
       {"name | email", "Smith, Alice | alice@example.com", "multi line | say \"hi\""},
       {},
       {}},
      {"people.tsv", "name\tcity\nBob\tLeeds\n", "tsv", {"name | city", "Bob | Leeds"}, {}, {}},
      {"pdf-note.txt",
       "A note that quotes the header %PDF-1.7 of a PDF.",
       "text",
       {"%PDF-1.7"},
       {},
       {}},
      {"script.py", "API_KEY = 'abc'\nprint(API_KEY)\n", "code", {"API_KEY = 'abc'"}, {}, {}},
      {"page.html",
       "<!DOCTYPE html><html><head><meta charset=\"windows-1252\"><title>Client file</title>"
       "<style>p{color:red}</style><script>var secret = 1 < 2;</script></head><body>"
       "<p>Hello&nbsp;Jos\xE9 &amp; co &#8212; "
       "&#x263A;</p><table><tr><td>Name</td><td>Ann</td></tr></table>"
       "<!-- hidden comment --></body></html>",
       "html",
       {"Client file", "Hello\u00a0José & co — ☺", "Name | Ann"},
       {"secret", "color", "hidden comment"},
       {}},
      {"letter.rtf",
       "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 "
       "Times;}}{\\colortbl;\\red0\\green0\\blue0;}"
       "{\\*\\generator Writer;}{\\info{\\author Hidden Author}}\\pard Caf\\'e9 for \\b "
       "Bob\\b0\\par "
       "Emoji \\u-10179?\\u-8704? and \\u8364? sign\\par\\trowd Fee\\cell 1200\\cell\\row}",
       "rtf",
       {"Café for Bob\n", "Emoji 😀 and € sign", "\nFee | 1200"},
       {"Times", "Hidden Author", "Writer", "?", "1200 |"},
       {}},
      {"contract.docx",
       fx::docx({"This agreement is between Alice Smith", "and Northwind Ltd."},
                {{"Signed", "Bob Jones"}}, "Footnote: account 12345678", "Private & Confidential"),
       "docx",
       {"This agreement is between Alice Smith\nand Northwind Ltd.", "Signed | Bob Jones",
        "Footnote: account 12345678", "Private & Confidential"},
       {},
       {}},
      {"book.xlsx",
       fx::xlsx({{"Clients",
                  {{"=Name", "=Email", "=Born"}, {"=Ann Lee", "=ann@example.com", "#date:45292"}}},
                 {"Totals", {{"=Fee", "1200.5"}, {"", "", "=far"}}}}),
       "xlsx",
       {"Sheet: Clients\nName | Email | Born\nAnn Lee | ann@example.com | 2024-01-01",
        "Sheet: Totals\nFee | 1200.5\n |  | far"},
       {},
       {}},
      {"deck.pptx",
       fx::pptx({{"First slide about Carol", "Speaker: call Carol"}, {"Second slide", ""}}),
       "pptx",
       {"Slide 1\nFirst slide about Carol\nNotes: Speaker: call Carol", "Slide 2\nSecond slide"},
       {"Notes: 1", "Notes: 2"},
       2},
      {"memo.odt",
       fx::odt(
           "<text:h>Memo</text:h><text:p>To:<text:s text:c=\"3\"/>Dana<text:tab/>Reed</text:p>"
           "<table:table><table:table-row><table:table-cell><text:p>A1</text:p></table:table-cell>"
           "<table:table-cell><text:p>B1</text:p></table:table-cell></table:table-row></"
           "table:table>"),
       "odt",
       {"Memo\nTo:   Dana\tReed", "A1 | B1"},
       {},
       {}},
      {"two-pages.pdf",
       fx::textPdf({{"Page one mentions Alice Smith.", "(parenthesised) text"}, {"Page two."}}),
       "pdf",
       {"Page one mentions Alice Smith.", "(parenthesised) text", "Page two."},
       {},
       2},
  };
}

TEST(DocumentExtraction, ReadsEveryFormatIntoItsText) {
  TempDir dir;
  for (const auto& c : formatCases()) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file(c.name), c.bytes);
    const auto doc = extractDocument(dir.file(c.name), true);
    EXPECT_EQ(doc.format, c.format);
    EXPECT_EQ(doc.filename, c.name);
    EXPECT_EQ(doc.sizeBytes, static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_FALSE(doc.usedOcr);
    for (const auto& e : c.expected) EXPECT_THAT(doc.text, HasSubstr(e));
    for (const auto& a : c.absent) EXPECT_THAT(doc.text, Not(HasSubstr(a)));
    if (c.pages) {
      EXPECT_EQ(doc.pageCount, c.pages);
    }
    EXPECT_THAT(doc.degraded, testing::IsEmpty());
  }
}

TEST(DocumentExtraction, ReadsATextWithAFewStrayZeroBytesAndSaysSo) {
  TempDir dir;
  writeFile(dir.file("notes.txt"),
            std::string("Call Ann\0 on Monday.\n", 21) + std::string(300, 'x'));
  const auto doc = extractDocument(dir.file("notes.txt"), true);
  EXPECT_THAT(doc.text, HasSubstr("Call Ann on Monday."));
  EXPECT_THAT(doc.degraded,
              testing::ElementsAre("A few bytes in this file were not text and were left out."));
}

TEST(DocumentExtraction, ReportsFingerprintSizeAndCharacters) {
  TempDir dir;
  writeFile(dir.file("a.txt"), "abc é\n");
  const auto doc = extractDocument(dir.file("a.txt"), false);
  EXPECT_EQ(doc.sha256, "8be0f9202b2c0aff89d3f1c53c9bad2a7e7f7f5b5b57324b7221d9b017dd823a");
  EXPECT_EQ(doc.sizeBytes, 7);
  EXPECT_EQ(doc.characterCount, 5);  // "abc é": code points, final line end trimmed
  EXPECT_EQ(doc.pageCount, std::nullopt);
}

TEST(DocumentExtraction, ReadsAScannedImageWithImageReading) {
  TempDir dir;
  writeFile(dir.file("scan.png"), documents_fixtures::fixture("scanned-invoice.png"));
  const auto doc = extractDocument(dir.file("scan.png"), true);
  EXPECT_EQ(doc.format, "png");
  EXPECT_TRUE(doc.usedOcr);
  EXPECT_EQ(doc.pageCount, 1);
  EXPECT_THAT(doc.text, HasSubstr("Margaret Thornton"));
  EXPECT_THAT(doc.text, HasSubstr("INVOICE FOR SERVICES"));

  const auto off = extractDocument(dir.file("scan.png"), false);
  EXPECT_FALSE(off.usedOcr);
  EXPECT_EQ(off.text, "");
  EXPECT_THAT(off.degraded,
              testing::ElementsAre("The image was not read because image reading was off."));
}

TEST(DocumentExtraction, ReadsScannedPdfPagesOnlyWhenAllowed) {
  TempDir dir;
  writeFile(dir.file("scanned.pdf"),
            documents_fixtures::scannedPdf(documents_fixtures::fixture("scanned-invoice.png")));
  const auto read = extractDocument(dir.file("scanned.pdf"), true);
  EXPECT_EQ(read.format, "pdf");
  EXPECT_TRUE(read.usedOcr);
  EXPECT_THAT(read.text, HasSubstr("Peter Okafor"));
  EXPECT_TRUE(read.degraded.empty());

  const auto off = extractDocument(dir.file("scanned.pdf"), false);
  EXPECT_FALSE(off.usedOcr);
  EXPECT_EQ(off.pageCount, 1);
  EXPECT_THAT(off.degraded, testing::ElementsAre("1 page had no text and image reading was off."));
}

std::string bombDocx() {
  // document.xml of 40 MB of one repeated paragraph compresses to a few dozen KB.
  std::string body = "<w:document xmlns:w=\"x\"><w:body>";
  const std::string para =
      "<w:p><w:r><w:t>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</w:t></w:r></w:p>";
  while (body.size() < 40u * 1024 * 1024) body += para;
  body += "</w:body></w:document>";
  return documents_fixtures::zipArchive(
      {{"_rels/.rels", documents_fixtures::rels({{"rId1", "officeDocument", "word/document.xml"}})},
       {"word/document.xml", body}});
}

TEST(DocumentExtraction, RefusesBadInputWithASentence) {
  TempDir dir;
  namespace fx = documents_fixtures;
  const std::string goodDocx = fx::docx({"Some text that makes the archive long enough to cut"});
  writeFile(dir.file("cut.docx"), goodDocx.substr(0, goodDocx.size() / 2));
  writeFile(dir.file("broken.pdf"), "%PDF-1.7\nthis is not really a pdf at all\n");
  writeFile(dir.file("renamed.pdf"), "just text wearing a pdf name");
  writeFile(dir.file("locked.pdf"), fx::passwordPdf(dir, fx::textPdf({{"Top secret"}})));
  writeFile(dir.file("empty.txt"), "");
  writeFile(dir.file("old.doc"),
            std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));
  writeFile(dir.file("random.bin"),
            std::string("\x01\x02\x03\x00\xFF\xFE\x10\x11", 8) + std::string(300, '\x07'));
  writeFile(dir.file("bomb.docx"), bombDocx());
  writeFile(dir.file("not-a-document.zip"), fx::zipArchive({{"a.txt", "hello"}}));
  const std::string goodOdt =
      fx::odt("<text:p>Some words to make the archive worth cutting</text:p>");
  writeFile(dir.file("cut.odt"), goodOdt.substr(0, goodOdt.size() / 2));
  writeFile(dir.file("renamed.odt"), "plain words wearing an OpenDocument name");
  writeFile(dir.file("no-content.odt"),
            fx::zipArchive({{"mimetype", "application/vnd.oasis.opendocument.text"}}));
  writeFile(dir.file("binary.txt"), std::string(400, '\0') + "a few words");
  {
    // Sparse, so it takes no disk space.
    const int fd = ::open(dir.file("huge.txt").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_EQ(::ftruncate(fd, 200LL * 1024 * 1024 + 1), 0);
    ::close(fd);
  }
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.file("folder.pdf"));

  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir.file("missing.pdf"),
       "The file could not be found. It may have been moved, renamed or deleted."},
      {dir.file("folder.pdf"), "That is a folder, not a file. Choose a single file."},
      {dir.file("pipe"), "That is not an ordinary file, so it cannot be read as a document."},
      {dir.file("cut.docx"), "This Word document is damaged and could not be opened."},
      {dir.file("broken.pdf"), "This PDF is damaged and could not be opened."},
      {dir.file("renamed.pdf"), "This PDF is damaged and could not be opened."},
      {dir.file("locked.pdf"),
       "This PDF is protected by a password, so it cannot be read. Save a copy without the "
       "password and add that "
       "instead."},
      {dir.file("empty.txt"), "The file is empty, so there is nothing to read."},
      {dir.file("huge.txt"),
       "The file is larger than 200 MB, which is more than Tessaline can read at once."},
      {dir.file("old.doc"),
       "This is an older Microsoft Office file, which Tessaline cannot read. Save it in the newer "
       "format (.docx, "
       ".xlsx or .pptx) and add that instead."},
      {dir.file("random.bin"),
       "Tessaline cannot read this kind of file. Add a PDF, Word, Excel, PowerPoint, OpenDocument, "
       "text, code or "
       "image file instead."},
      {dir.file("not-a-document.zip"),
       "Tessaline cannot read this kind of file. Add a PDF, Word, Excel, PowerPoint, OpenDocument, "
       "text, code or "
       "image file instead."},
      {dir.file("cut.odt"), "This OpenDocument file is damaged and could not be opened."},
      {dir.file("renamed.odt"), "This OpenDocument file is damaged and could not be opened."},
      {dir.file("no-content.odt"), "This OpenDocument file is damaged and could not be opened."},
      {dir.file("binary.txt"),
       "This file should hold text, but most of it is not text, so it could not be read. It may "
       "be damaged, or saved by a program in a format of its own."},
      {dir.file("bomb.docx"),
       "This file unpacks to far more data than a document could hold, so it was not opened."},
      {"", "No file was given to read."},
      {std::string("a\0b.txt", 7),
       "The file's name contains a character that cannot be used in a file name."},
  };
  for (const auto& [path, sentence] : cases) {
    SCOPED_TRACE(path);
    try {
      extractDocument(path, true);
      ADD_FAILURE() << "no failure";
    } catch (const ReadingFailure& e) {
      EXPECT_EQ(std::string(e.what()), sentence);
    }
  }
}

TEST(DocumentExtraction, PartsNamedManyTimesDoNotMultiplyTheText) {
  TempDir dir;
  namespace fx = documents_fixtures;
  const char* pns =
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  // One slide, listed 100,000 times by the presentation (a file of a few kilobytes).
  std::string list;
  for (int i = 0; i < 100000; ++i) list += "<p:sldId id=\"256\" r:id=\"rId10\"/>";
  writeFile(
      dir.file("echo.pptx"),
      fx::zipArchive(
          {{"[Content_Types].xml",
            fx::contentTypes({{"ppt/presentation.xml",
                               "application/vnd.openxmlformats-officedocument."
                               "presentationml.presentation.main+xml"}})},
           {"_rels/.rels", fx::rels({{"rId1", "officeDocument", "ppt/presentation.xml"}})},
           {"ppt/presentation.xml", std::string("<p:presentation ") + pns + "><p:sldIdLst>" + list +
                                        "</p:sldIdLst></p:presentation>"},
           {"ppt/_rels/presentation.xml.rels", fx::rels({{"rId10", "slide", "slides/slide1.xml"}})},
           {"ppt/slides/slide1.xml",
            std::string("<p:sld ") + pns +
                "><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>Only slide</a:t></a:r>"
                "</a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>"},
           {"ppt/slides/_rels/slide1.xml.rels", fx::rels({})}}));
  EXPECT_EQ(extractDocument(dir.file("echo.pptx"), true).text, "Slide 1\nOnly slide");

  // One long shared string named by every cell of a sheet: refused before the text is built.
  const char* xns =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  std::string cells;
  for (int r = 1; r <= 1200; ++r) {
    const std::string n = std::to_string(r);
    cells += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c></row>";
  }
  const std::string bytes = fx::zipArchive(
      {{"[Content_Types].xml",
        fx::contentTypes({{"xl/workbook.xml",
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet."
                           "main+xml"}})},
       {"_rels/.rels", fx::rels({{"rId1", "officeDocument", "xl/workbook.xml"}})},
       {"xl/workbook.xml", std::string("<workbook ") + xns +
                               "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "</sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels", fx::rels({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                                {"rIdS", "sharedStrings", "sharedStrings.xml"}})},
       {"xl/sharedStrings.xml",
        std::string("<sst ") + xns + "><si><t>" + std::string(40000, 'x') + "</t></si></sst>"},
       {"xl/worksheets/sheet1.xml",
        std::string("<worksheet ") + xns + "><sheetData>" + cells + "</sheetData></worksheet>"}});
  writeFile(dir.file("echo.xlsx"), bytes);
  try {
    extractDocument(dir.file("echo.xlsx"), true);
    ADD_FAILURE() << "no failure";
  } catch (const ReadingFailure& e) {
    EXPECT_EQ(std::string(e.what()),
              "This file repeats its own contents far more often than a document would, so it "
              "was not opened.");
  }
}

TEST(DocumentExtraction, RefusesAFileItMayNotOpen) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may open any file";
  TempDir dir;
  writeFile(dir.file("private.txt"), "secret");
  ::chmod(dir.file("private.txt").c_str(), 0);
  try {
    extractDocument(dir.file("private.txt"), true);
    ADD_FAILURE() << "no failure";
  } catch (const ReadingFailure& e) {
    EXPECT_THAT(e.what(), HasSubstr("not allowed to open that file"));
  }
}

TEST(DocumentExtraction, UsesPathsWithOddCharactersAsGiven) {
  TempDir dir;
  for (const std::string name :
       {"with space.txt", "quote's \"here\".txt", "-leading-dash.txt", "$(touch pwned).txt",
        "new\nline.txt", "ünïcødé 文件.txt", "semi;colon|pipe&.txt"}) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), "content of " + name);
    const auto doc = extractDocument(dir.file(name), true);
    EXPECT_EQ(doc.filename, name);
    EXPECT_EQ(doc.text, "content of " + name);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

}  // namespace
