#pragma once
// One reader per kind of file; each returns the text with its format and page details, and
// throws ReadingFailure with a sentence when the file cannot be read at all.
#include <cstddef>
#include <string>
#include <string_view>

#include "documents/extracted_text.hpp"

namespace engine::documents {

class ZipArchive;

ExtractedText readPdf(const std::string& bytes, bool allowOcr);
ExtractedText readImage(const std::string& bytes, bool allowOcr);
// Word, Excel, PowerPoint or OpenDocument text, by what the archive holds.
ExtractedText readOfficeArchive(const std::string& bytes, const std::string& extension);
ExtractedText readDocx(ZipArchive& archive, const std::string& mainPart);
ExtractedText readXlsx(ZipArchive& archive, const std::string& mainPart);
ExtractedText readPptx(ZipArchive& archive, const std::string& mainPart);
ExtractedText readOdt(ZipArchive& archive);
ExtractedText readRtf(const std::string& bytes);
ExtractedText readHtml(const std::string& bytes);
// CSV ("csv", comma) or TSV ("tsv", tab): one line per row, cells joined by " | ".
ExtractedText readDelimited(const std::string& bytes, char separator, const std::string& format);
// Plain text, Markdown and source code keep their text as written. `namedAsText`: the file's
// name says it is text, so bytes that are not text mean it is damaged, not of another kind.
ExtractedText readPlainText(const std::string& bytes, const std::string& format, bool namedAsText);

// The most text one file may give: what one scan takes.
inline constexpr std::size_t kMaxDocumentText = std::size_t{64} * 1024 * 1024;
// Throws ReadingFailure when the bytes of a text file would decode to more than that, before
// anything is decoded.
void refuseTooMuchText(std::string_view bytes);

}  // namespace engine::documents
