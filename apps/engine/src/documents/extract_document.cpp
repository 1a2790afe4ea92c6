/*
 * Reads a file's bytes, picks the kind from content and name, and passes the bytes to the reader
 * for that kind. The reader's text is tidied and joined with details taken from the file itself. A
 * ReadingFailure from any step passes straight through to the caller, so a returned document means
 * that reading finished, though its text may be empty.
 */
#include "documents/extract_document.hpp"

#include "base/utf8.hpp"
#include "documents/file_bytes.hpp"
#include "documents/format_sniffing.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/tidy_text.hpp"

namespace engine::documents {

namespace {

ExtractedText readByKind(FileKind kind, const FileBytes& file, bool allowOcr) {
  const std::string ext = lowerExtension(file.filename);
  switch (kind) {
    case FileKind::Pdf:
      return readPdf(file.bytes, allowOcr);
    case FileKind::Zip:
      // A ZIP signature does not tell which office format is inside, so the extension goes along
      // with the bytes.
      return readOfficeArchive(file.bytes, ext);
    case FileKind::OleOffice:
      // New-style Office files saved with a password are wrapped in the old container.
      if (ext == "docx" || ext == "xlsx" || ext == "pptx" || ext == "docm" || ext == "xlsm" ||
          ext == "pptm") {
        throw ReadingFailure(sentences::kEncryptedOffice);
      }
      throw ReadingFailure(sentences::kOldOffice);
    case FileKind::Rtf:
      return readRtf(file.bytes);
    case FileKind::Image:
      return readImage(file.bytes, allowOcr);
    case FileKind::Html:
      return readHtml(file.bytes);
    case FileKind::Markdown:
      return readPlainText(file.bytes, "markdown", true);
    case FileKind::Csv:
      return readDelimited(file.bytes, ',', "csv");
    case FileKind::Tsv:
      return readDelimited(file.bytes, '\t', "tsv");
    case FileKind::Code:
      return readPlainText(file.bytes, "code", true);
    case FileKind::Text:
      // Files that ended up as Text without one of these three extensions pass false here.
      return readPlainText(file.bytes, "text", ext == "txt" || ext == "text" || ext == "log");
  }
  // Reached only if `kind` holds a value that no case lists.
  throw ReadingFailure(sentences::kUnsupported);
}

}  // namespace

ExtractedDocument extractDocument(const std::string& path, bool allowOcr) {
  const FileBytes file = readDocumentFile(path);
  ExtractedText read = readByKind(sniffFileKind(file.filename, file.bytes), file, allowOcr);

  ExtractedDocument doc;
  doc.filename = tessaline::base::repairUtf8(file.filename);
  doc.format = read.format;
  // Hash and size describe the raw bytes, so changes in decoding or tidying do not alter them.
  doc.sha256 = sha256Hex(file.bytes);
  doc.sizeBytes = static_cast<std::int64_t>(file.bytes.size());
  doc.text = tidyExtractedText(read.text);
  // Counted after tidying, so the number fits the text handed out. It counts code points, not
  // bytes: "é" as a single code point is 1, though it takes two bytes in UTF-8.
  doc.characterCount = static_cast<std::int64_t>(tessaline::base::countCodePoints(doc.text));
  doc.usedOcr = read.usedOcr;
  doc.pageCount = read.pageCount;
  doc.degraded = std::move(read.degraded);
  // Empty text is not a failure. The general note is added only when the reader gave no reason of
  // its own; the test uses doc.degraded because read.degraded has been moved from.
  if (doc.text.empty() && doc.degraded.empty()) {
    doc.degraded.push_back("No text was found in this file.");
  }
  return doc;
}

}  // namespace engine::documents
