/*
 * Decides what kind of file the bytes are, trusting content before the name. Signatures are tested
 * first; an extension that promises a signature format without matching bytes then raises
 * ReadingFailure. What remains is sorted by extension, by a few whole file names and by a look for
 * HTML, with plain text as the fallback. The order of these stages matters, since the first match
 * decides.
 */
#include "documents/format_sniffing.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "documents/reading_failure.hpp"

namespace engine::documents {

namespace {

// Compared with the result of lowerExtension, so entries must be lowercase and have no dot.
constexpr std::string_view kCodeExtensions[] = {
    "py",  "pyw",    "js",     "mjs",    "cjs",     "ts",    "tsx",        "jsx",   "java",
    "kt",  "kts",    "scala",  "go",     "rs",      "c",     "h",          "cc",    "cpp",
    "cxx", "hpp",    "hh",     "hxx",    "cs",      "swift", "m",          "mm",    "rb",
    "php", "pl",     "pm",     "sh",     "bash",    "zsh",   "fish",       "ps1",   "bat",
    "cmd", "sql",    "r",      "lua",    "dart",    "ex",    "exs",        "erl",   "hs",
    "ml",  "clj",    "groovy", "gradle", "vb",      "f90",   "jl",         "json",  "yaml",
    "yml", "toml",   "ini",    "cfg",    "conf",    "xml",   "css",        "scss",  "less",
    "vue", "svelte", "tf",     "proto",  "graphql", "env",   "properties", "cmake", "ipynb"};

// A text shorter than the prefix gives false, because substr stops at the end.
bool startsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// "BM" alone starts too many texts; a bitmap's header also states the file's own size.
bool isBitmap(std::string_view b) {
  // The minimum size also guarantees that bytes 2 to 9, read below, exist.
  if (!startsWith(b, "BM") || b.size() < 26) return false;
  std::uint32_t declared = 0;
  // The size is stored lowest byte first, so the loop runs from byte 5 down to byte 2: 46 00 00 00
  // in hex gives 0x46, or 70. The cast keeps high bytes from turning negative.
  for (int i = 5; i >= 2; --i) declared = (declared << 8) | static_cast<unsigned char>(b[i]);
  // The explicit length is needed because a view made from the bare literal would end at its first
  // null and be empty.
  return declared == b.size() && b.substr(6, 4) == std::string_view("\0\0\0\0", 4);
}

bool isImageSignature(std::string_view b) {
  // Signatures holding a null byte need their length too: "MM\0*" would otherwise shrink to "MM"
  // and match ordinary text. RIFF also starts audio and video files, so the "WEBP" mark at byte 8
  // is required.
  return startsWith(b, "\x89PNG\r\n\x1a\n") || startsWith(b, "\xFF\xD8\xFF") ||
         startsWith(b, std::string_view("II*\0", 4)) ||
         startsWith(b, std::string_view("MM\0*", 4)) ||
         (startsWith(b, "RIFF") && b.size() >= 12 && b.substr(8, 4) == "WEBP") ||
         startsWith(b, "GIF87a") || startsWith(b, "GIF89a") || isBitmap(b);
}

bool looksLikeHtml(std::string_view b) {
  std::string head(b.substr(0, 512));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Skips leading white space and the three bytes of a UTF-8 byte order mark. A page that opens
  // with something else, such as a comment, is not recognised here.
  const auto first = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (first == std::string::npos) return false;
  const std::string_view h = std::string_view(head).substr(first);
  return startsWith(h, "<!doctype html") || startsWith(h, "<html");
}

}  // namespace

std::string lowerExtension(const std::string& filename) {
  const auto dot = filename.find_last_of('.');
  // A leading dot does not start an extension: ".env" gives an empty string, while "report.PDF"
  // gives "pdf" and "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = filename.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// A PNG named notes.txt is an Image, while a text named notes.pdf throws unless "%PDF-" occurs in
// its first 1024 bytes.
FileKind sniffFileKind(const std::string& filename, const std::string& bytes) {
  const std::string ext = lowerExtension(filename);
  const std::string_view b(bytes);

  // A PDF may carry a little junk before its header, which readers accept within the first
  // 1 KB; only a file named .pdf gets that benefit, so a note quoting "%PDF-" stays a note.
  if (startsWith(b, "%PDF-") ||
      (ext == "pdf" && b.substr(0, 1024).find("%PDF-") != std::string_view::npos)) {
    return FileKind::Pdf;
  }
  // The second signature is the end record, which comes first in an archive with no entries.
  if (startsWith(b, std::string_view("PK\x03\x04", 4)) ||
      startsWith(b, std::string_view("PK\x05\x06", 4))) {
    return FileKind::Zip;
  }
  // Must come before the extension checks: a .docx in this container has to reach readByKind,
  // which reports it as password-protected instead of damaged.
  if (startsWith(b, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return FileKind::OleOffice;
  if (startsWith(b, "{\\rtf")) return FileKind::Rtf;
  if (isImageSignature(b)) return FileKind::Image;

  // Signature formats whose bytes say otherwise are damaged, not some other kind of file.
  if (ext == "pdf") throw ReadingFailure(sentences::kCorruptPdf);
  if (ext == "docx" || ext == "docm") {
    throw ReadingFailure("This Word document is damaged and could not be opened.");
  }
  if (ext == "xlsx" || ext == "xlsm") {
    throw ReadingFailure("This Excel workbook is damaged and could not be opened.");
  }
  if (ext == "pptx" || ext == "pptm") {
    throw ReadingFailure("This PowerPoint presentation is damaged and could not be opened.");
  }
  if (ext == "odt" || ext == "ott") throw ReadingFailure(sentences::kCorruptOdt);
  if (ext == "zip") throw ReadingFailure("This file is damaged and could not be opened.");
  if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "tif" || ext == "tiff" ||
      ext == "webp" || ext == "gif" || ext == "bmp") {
    throw ReadingFailure(sentences::kCorruptImage);
  }
  // Genuine old files have already returned as OleOffice, and a .doc that really holds RTF or a
  // ZIP has returned as that kind. The rest get the old-format message.
  if (ext == "doc" || ext == "xls" || ext == "ppt") throw ReadingFailure(sentences::kOldOffice);

  // Unlike the formats above, an .rtf without its signature is not refused but still goes to the
  // RTF reader.
  if (ext == "rtf") return FileKind::Rtf;
  if (ext == "html" || ext == "htm" || ext == "xhtml") return FileKind::Html;
  if (ext == "md" || ext == "markdown" || ext == "mdown" || ext == "mkd") return FileKind::Markdown;
  if (ext == "csv") return FileKind::Csv;
  if (ext == "tsv" || ext == "tab") return FileKind::Tsv;
  if (!ext.empty() && std::find(std::begin(kCodeExtensions), std::end(kCodeExtensions), ext) !=
                          std::end(kCodeExtensions)) {
    return FileKind::Code;
  }
  const std::string lowerName = [&] {
    std::string s = filename;
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }();
  // Whole names are compared because these files have no telling extension; "CMakeLists.txt" would
  // otherwise end up as Text.
  if (lowerName == "dockerfile" || lowerName == "makefile" || lowerName == "cmakelists.txt") {
    return FileKind::Code;
  }
  // Runs after the extension checks, so a .md file that starts with "<html" stays Markdown, while
  // a .txt file with the same start becomes Html.
  if (looksLikeHtml(b)) return FileKind::Html;
  // Also the result for unknown extensions and empty content; nothing here checks that the bytes
  // are readable text.
  return FileKind::Text;
}

}  // namespace engine::documents
