#pragma once
// Small documents made on the spot for the document tests and benchmarks: Office archives
// through libzip, text PDFs written by hand, and scanned pages drawn with poppler.
#include <fcntl.h>
#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace documents_fixtures {

// A fresh directory removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessaline-docs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Put permissions back first so removal works on files a test made unreadable.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("could not write " + path);
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using Members = std::vector<std::pair<std::string, std::string>>;

// A ZIP archive with the members in order (deflated, as Office writes them).
inline std::string zipArchive(const Members& members) {
  char tmpl[] = "/tmp/tessaline-zip-XXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  int err = 0;
  zip_t* z = zip_open(tmpl, ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (z == nullptr) throw std::runtime_error("zip_open failed");
  std::vector<std::unique_ptr<std::string>> keep;
  for (const auto& [name, content] : members) {
    keep.push_back(std::make_unique<std::string>(content));
    zip_source_t* src = zip_source_buffer(z, keep.back()->data(), keep.back()->size(), 0);
    if (src == nullptr ||
        zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("zip_file_add failed");
    }
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
  std::string bytes = readFile(tmpl);
  std::remove(tmpl);
  return bytes;
}

inline std::string xmlEscape(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline std::string rels(const std::vector<std::vector<std::string>>& rows) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& r : rows) {
    out += "<Relationship Id=\"" + r[0] + "\" Type=\"" + std::string(kRelNs) + "/" + r[1] +
           "\" Target=\"" + r[2] + "\"/>";
  }
  return out + "</Relationships>";
}

inline std::string contentTypes(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  for (const auto& [part, type] : overrides) {
    out += "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/>";
  }
  return out + "</Types>";
}

constexpr const char* kW =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

inline std::string wordParagraphs(const std::vector<std::string>& paragraphs) {
  std::string out;
  for (const auto& p : paragraphs) {
    out += "<w:p><w:r><w:t xml:space=\"preserve\">" + xmlEscape(p) + "</w:t></w:r></w:p>";
  }
  return out;
}

// A Word document: body paragraphs, a two-column table, a footnote and a header.
inline std::string docx(const std::vector<std::string>& body,
                        const std::vector<std::pair<std::string, std::string>>& table = {},
                        const std::string& footnote = "", const std::string& header = "") {
  std::string tbl;
  if (!table.empty()) {
    tbl = "<w:tbl><w:tblPr/>";
    for (const auto& [a, b] : table) {
      tbl += "<w:tr><w:tc>" + wordParagraphs({a}) + "</w:tc><w:tc>" + wordParagraphs({b}) +
             "</w:tc></w:tr>";
    }
    tbl += "</w:tbl>";
  }
  Members m;
  m.emplace_back("[Content_Types].xml",
                 contentTypes({{"word/document.xml",
                                "application/vnd.openxmlformats-officedocument.wordprocessingml."
                                "document.main+xml"}}));
  m.emplace_back("_rels/.rels", rels({{"rId1", "officeDocument", "word/document.xml"}}));
  std::vector<std::vector<std::string>> docRels;
  if (!footnote.empty()) docRels.push_back({"rId2", "footnotes", "footnotes.xml"});
  if (!header.empty()) docRels.push_back({"rId3", "header", "header1.xml"});
  m.emplace_back("word/_rels/document.xml.rels", rels(docRels));
  m.emplace_back("word/document.xml",
                 std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + kW +
                     "><w:body>" + wordParagraphs(body) + tbl +
                     "<w:sectPr/></w:body></w:document>");
  if (!footnote.empty()) {
    m.emplace_back("word/footnotes.xml",
                   std::string("<w:footnotes ") + kW + "><w:footnote w:id=\"1\">" +
                       wordParagraphs({footnote}) + "</w:footnote></w:footnotes>");
  }
  if (!header.empty()) {
    m.emplace_back("word/header1.xml",
                   std::string("<w:hdr ") + kW + ">" + wordParagraphs({header}) + "</w:hdr>");
  }
  return zipArchive(m);
}

// An Excel workbook; each sheet is a name and rows of cells. Cells starting with "=" are
// stored as shared strings without it; "#date:N" is serial N with a date style; others are
// numbers when they parse, else inline strings.
inline std::string xlsx(
    const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>>& sheets) {
  const char* ns =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  std::vector<std::string> shared;
  Members m;
  std::vector<std::pair<std::string, std::string>> overrides = {
      {"xl/workbook.xml",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"}};
  std::string workbook = std::string("<workbook ") + ns + "><sheets>";
  std::vector<std::vector<std::string>> wbRels = {{"rIdS", "sharedStrings", "sharedStrings.xml"},
                                                  {"rIdT", "styles", "styles.xml"}};
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const std::string id = "rId" + std::to_string(s + 1);
    const std::string target = "worksheets/sheet" + std::to_string(s + 1) + ".xml";
    workbook += "<sheet name=\"" + xmlEscape(sheets[s].first) + "\" sheetId=\"" +
                std::to_string(s + 1) + "\" r:id=\"" + id + "\"/>";
    wbRels.push_back({id, "worksheet", target});
    std::string data;
    for (std::size_t r = 0; r < sheets[s].second.size(); ++r) {
      data += "<row r=\"" + std::to_string(r + 1) + "\">";
      for (std::size_t c = 0; c < sheets[s].second[r].size(); ++c) {
        const std::string& v = sheets[s].second[r][c];
        if (v.empty()) continue;
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
        if (v[0] == '=') {
          shared.push_back(v.substr(1));
          data +=
              "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(shared.size() - 1) + "</v></c>";
        } else if (v.rfind("#date:", 0) == 0) {
          data += "<c r=\"" + ref + "\" s=\"1\"><v>" + v.substr(6) + "</v></c>";
        } else if (v.find_first_not_of("0123456789.-") == std::string::npos) {
          data += "<c r=\"" + ref + "\"><v>" + v + "</v></c>";
        } else {
          data += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + xmlEscape(v) + "</t></is></c>";
        }
      }
      data += "</row>";
    }
    m.emplace_back("xl/" + target, std::string("<worksheet ") + ns + "><sheetData>" + data +
                                       "</sheetData></worksheet>");
  }
  workbook += "</sheets></workbook>";
  std::string sst = std::string("<sst ") + ns + ">";
  for (const auto& s : shared) sst += "<si><t>" + xmlEscape(s) + "</t></si>";
  sst += "</sst>";
  m.emplace_back("[Content_Types].xml", contentTypes(overrides));
  m.emplace_back("_rels/.rels", rels({{"rId1", "officeDocument", "xl/workbook.xml"}}));
  m.emplace_back("xl/workbook.xml", workbook);
  m.emplace_back("xl/_rels/workbook.xml.rels", rels(wbRels));
  m.emplace_back("xl/sharedStrings.xml", sst);
  m.emplace_back("xl/styles.xml", std::string("<styleSheet ") + ns +
                                      "><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf "
                                      "numFmtId=\"14\"/></cellXfs></styleSheet>");
  return zipArchive(m);
}

// A PowerPoint presentation; each slide is its text and its speaker notes ("" for none).
inline std::string pptx(const std::vector<std::pair<std::string, std::string>>& slides) {
  const char* ns =
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  auto shape = [](const std::string& text, const std::string& ph) {
    return "<p:sp><p:nvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:txBody><a:p><a:r><a:t>" +
           xmlEscape(text) + "</a:t></a:r></a:p></p:txBody></p:sp>";
  };
  Members m;
  m.emplace_back("[Content_Types].xml",
                 contentTypes({{"ppt/presentation.xml",
                                "application/vnd.openxmlformats-officedocument.presentationml."
                                "presentation.main+xml"}}));
  m.emplace_back("_rels/.rels", rels({{"rId1", "officeDocument", "ppt/presentation.xml"}}));
  std::string pres = std::string("<p:presentation ") + ns + "><p:sldIdLst>";
  std::vector<std::vector<std::string>> presRels;
  // Listed in reverse file order, so reading order must come from the list, not file names.
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const std::size_t fileNo = slides.size() - i;
    const std::string id = "rId" + std::to_string(i + 10);
    pres += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"" + id + "\"/>";
    presRels.push_back({id, "slide", "slides/slide" + std::to_string(fileNo) + ".xml"});
    const std::string slidePart = "ppt/slides/slide" + std::to_string(fileNo) + ".xml";
    m.emplace_back(slidePart, std::string("<p:sld ") + ns + "><p:cSld><p:spTree>" +
                                  shape(slides[i].first, "") + "</p:spTree></p:cSld></p:sld>");
    std::vector<std::vector<std::string>> slideRels;
    if (!slides[i].second.empty()) {
      const std::string notes = "notesSlide" + std::to_string(fileNo) + ".xml";
      slideRels.push_back({"rId1", "notesSlide", "../notesSlides/" + notes});
      m.emplace_back("ppt/notesSlides/" + notes,
                     std::string("<p:notes ") + ns + "><p:cSld><p:spTree>" +
                         shape(std::to_string(fileNo), "<p:ph type=\"sldNum\"/>") +
                         shape(slides[i].second, "<p:ph type=\"body\" idx=\"1\"/>") +
                         "</p:spTree></p:cSld></p:notes>");
    }
    m.emplace_back("ppt/slides/_rels/slide" + std::to_string(fileNo) + ".xml.rels",
                   rels(slideRels));
  }
  pres += "</p:sldIdLst></p:presentation>";
  m.emplace_back("ppt/presentation.xml", pres);
  m.emplace_back("ppt/_rels/presentation.xml.rels", rels(presRels));
  return zipArchive(m);
}

// An OpenDocument text with paragraphs given as raw ODF XML fragments.
inline std::string odt(const std::string& bodyXml) {
  Members m;
  m.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
  m.emplace_back("content.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                 "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
                 "<office:body><office:text>" +
                     bodyXml + "</office:text></office:body></office:document-content>");
  m.emplace_back("META-INF/manifest.xml", "<manifest/>");
  return zipArchive(m);
}

inline std::string pdfEscape(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A PDF file of the given objects (numbered from 1, the first the catalog) with its cross-reference
// table.
inline std::string pdfOf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A text PDF (A4, Helvetica 11 pt), one inner list of lines per page.
inline std::string textPdf(const std::vector<std::vector<std::string>>& pages) {
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
        ">> /Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    std::string content = "BT /F1 11 Tf 56 780 Td 15 TL\n";
    for (const auto& line : pages[i]) content += "(" + pdfEscape(line) + ") Tj T*\n";
    content += "ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  return pdfOf(objects);
}

// A stream object holding `data` under the dictionary entries `dict`.
inline std::string pdfStream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// Hostile PDFs: pages without a text layer, so a reader allowed to read images tries to draw
// them, of three kinds:
// - HostilePage::giantImage draws one image declared as 1,000,000 x 1,000,000 grey pixels
//   (its data is a few bytes: decoding it would still visit every declared pixel);
// - HostilePage::nestedForms fills the page with a pattern whose cell draws a form that draws
//   the next a hundred times, seven levels deep: 10^14 rectangles from a file of a few KB.
//   Reading the text layer passes over patterns, so only drawing the page meets them;
// - HostilePage::formsInContent draws the same forms from the page itself, so reading its
//   text layer meets them too.
enum class HostilePage { giantImage, nestedForms, formsInContent };

inline std::string hostilePdf(const std::vector<HostilePage>& pages) {
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("");  // the page tree, once the pages are numbered
  const int first = 3;    // pages and their contents come first, two objects a page
  const int count = static_cast<int>(pages.size());
  // Then what the pages draw: the image, the pattern, and the forms it starts.
  const std::string image = std::to_string(first + 2 * count) + " 0 R";
  const std::string pattern = std::to_string(first + 2 * count + 1) + " 0 R";
  const auto form = [&](int k) { return std::to_string(first + 2 * count + 2 + k) + " 0 R"; };
  std::string kids;
  for (int i = 0; i < count; ++i) {
    const int page = first + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    std::string resources, content;
    switch (pages[static_cast<std::size_t>(i)]) {
      case HostilePage::giantImage:
        resources = "<< /XObject << /Im0 " + image + " >> >>";
        content = "q 612 0 0 792 0 0 cm /Im0 Do Q";
        break;
      case HostilePage::nestedForms:
        resources = "<< /Pattern << /P0 " + pattern + " >> >>";
        content = "/Pattern cs /P0 scn 0 0 612 792 re f";
        break;
      case HostilePage::formsInContent:
        resources = "<< /XObject << /F " + form(0) + " >> >>";
        content = "/F Do";
        break;
    }
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " +
                      resources + " /Contents " + std::to_string(page + 1) + " 0 R >>");
    objects.push_back(pdfStream("", content));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  objects.push_back(pdfStream(
      "/Type /XObject /Subtype /Image /Width 1000000 /Height 1000000 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      std::string(64, '\x80')));
  constexpr int kLevels = 7;
  std::string hundredDraws;
  for (int i = 0; i < 100; ++i) hundredDraws += "/F Do\n";
  objects.push_back(
      pdfStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 612 792] "
                "/XStep 612 /YStep 792 /Resources << /XObject << /F " +
                    form(0) + " >> >>",
                hundredDraws));
  for (int k = 0; k < kLevels; ++k) {
    const bool last = k + 1 == kLevels;
    objects.push_back(pdfStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 612 792]" +
            (last ? std::string() : " /Resources << /XObject << /F " + form(k + 1) + " >> >>"),
        last ? "0 0 1 1 re f" : hundredDraws));
  }
  return pdfOf(objects);
}

struct PixDeleter {
  void operator()(Pix* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

#ifdef TESSALINE_SOURCE_DIR
// A file the repository keeps under apps/engine/tests/fixtures/documents.
inline std::string fixture(const std::string& name) {
  return readFile(std::string(TESSALINE_SOURCE_DIR) + "/apps/engine/tests/fixtures/documents/" +
                  name);
}
#endif

// Draws the first page of a PDF in grey at the given resolution, as a scanner would.
inline PixPtr drawPage(const std::string& pdf, double dpi) {
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  const poppler::image img = renderer.render_page(page.get(), dpi, dpi);
  PixPtr pix(pixCreate(img.width(), img.height(), 8));
  for (int y = 0; y < img.height(); ++y) {
    const auto* row =
        reinterpret_cast<const unsigned char*>(img.const_data()) + y * img.bytes_per_row();
    l_uint32* line = pixGetData(pix.get()) + y * pixGetWpl(pix.get());
    for (int x = 0; x < img.width(); ++x) SET_DATA_BYTE(line, x, row[x]);
  }
  pixSetResolution(pix.get(), static_cast<l_int32>(dpi), static_cast<l_int32>(dpi));
  return pix;
}

inline std::string takeLeptonicaBytes(l_uint8* data, size_t size) {
  std::string out(reinterpret_cast<const char*>(data), size);
  lept_free(data);
  return out;
}

// A PNG of one page of text, as a scanner would give. Drawing looks up system fonts through
// fontconfig, which keeps memory it never frees, so the sanitised tests use the kept
// fixture "scanned-invoice.png" instead and only the benchmarks draw.
inline std::string pagePng(const std::vector<std::string>& lines, double dpi = 300) {
  PixPtr pix = drawPage(textPdf({lines}), dpi);
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMemPng(&data, &size, pix.get(), 0) != 0) throw std::runtime_error("png failed");
  return takeLeptonicaBytes(data, size);
}

// A PDF whose one page is only a picture (no text layer), like a scanned letter.
inline std::string scannedPdf(const std::string& imageBytes) {
  PixPtr pix(pixReadMem(reinterpret_cast<const l_uint8*>(imageBytes.data()), imageBytes.size()));
  if (!pix) throw std::runtime_error("image unreadable");
  const l_int32 dpi = std::max<l_int32>(pixGetXRes(pix.get()), 72);
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMemPdf(&data, &size, pix.get(), static_cast<l_int32>(dpi), "scan") != 0) {
    throw std::runtime_error("pdf failed");
  }
  return takeLeptonicaBytes(data, size);
}

// Encrypts a PDF with a user password using the qpdf tool.
inline std::string passwordPdf(const TempDir& dir, const std::string& plain) {
  const std::string in = dir.file("plain-for-qpdf.pdf"), out = dir.file("locked-by-qpdf.pdf");
  writeFile(in, plain);
  const std::string cmd =
      "qpdf --encrypt secret-user secret-owner 256 -- '" + in + "' '" + out + "'";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("qpdf failed");
  return readFile(out);
}

}  // namespace documents_fixtures
