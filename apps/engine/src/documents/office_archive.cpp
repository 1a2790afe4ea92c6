// Tells Word, Excel, PowerPoint and OpenDocument archives apart by what they hold, not by
// their names, and hands each to its reader.
#include <string_view>

#include "documents/ooxml_parts.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/zip_archive.hpp"

namespace engine::documents {

namespace {

// Finds out which kind of document a ZIP holds and passes the open archive to the matching reader.
// The file's extension only chooses the wording of errors and is needed first, because opening the
// archive can already fail. OpenDocument is recognised by its mimetype entry; for the others the
// package relationships name the main part, whose declared content type picks the reader. The
// part's folder decides only when no type is declared.
const char* damagedSentence(const std::string& ext) {
  if (ext == "docx" || ext == "docm")
    return "This Word document is damaged and could not be opened.";
  if (ext == "xlsx" || ext == "xlsm") {
    return "This Excel workbook is damaged and could not be opened.";
  }
  if (ext == "pptx" || ext == "pptm") {
    return "This PowerPoint presentation is damaged and could not be opened.";
  }
  if (ext == "odt" || ext == "ott") return sentences::kCorruptOdt;
  return "This file is damaged and could not be opened.";
}

// The content type the package declares for one part (an override, else by extension).
std::string contentTypeOf(ZipArchive& archive, const std::string& part, const char* damaged) {
  const auto xml = archive.read("[Content_Types].xml");
  // An empty result is not an error: the caller then goes by the folder of the main part.
  if (!xml) return {};
  pugi::xml_document doc;
  parseXmlPart(doc, *xml, damaged);
  const auto dot = part.find_last_of('.');
  const std::string ext = dot == std::string::npos ? std::string() : part.substr(dot + 1);
  std::string byExtension;
  for (const auto& n : doc.document_element().children()) {
    if (localName(n) == "Override") {
      std::string name = n.attribute("PartName").value();
      // Part names here start with a slash and archive paths do not, so "/word/document.xml" is
      // compared as "word/document.xml".
      if (!name.empty() && name[0] == '/') name.erase(0, 1);
      // An override for the exact part wins at once. A default for the extension is only
      // remembered, as an override may still come later in the list.
      if (name == part) return n.attribute("ContentType").value();
    } else if (localName(n) == "Default" && ext == n.attribute("Extension").value()) {
      byExtension = n.attribute("ContentType").value();
    }
  }
  return byExtension;
}

bool contains(std::string_view s, std::string_view p) {
  return s.find(p) != std::string_view::npos;
}

}  // namespace

ExtractedText readOfficeArchive(const std::string& bytes, const std::string& extension) {
  const char* damaged = damagedSentence(extension);
  ZipArchive archive(bytes, damaged);

  if (const auto mimetype = archive.read("mimetype")) {
    // A prefix test, so variants such as "application/vnd.oasis.opendocument.text-template" are
    // accepted too.
    if (mimetype->rfind("application/vnd.oasis.opendocument.text", 0) == 0) return readOdt(archive);
  }

  std::string mainPart;
  for (const auto& rel : relationshipsOf(archive, "", damaged)) {
    // An external target is not a path in this archive, so it cannot be the main part.
    if (!rel.external && relationshipIs(rel, "officeDocument")) {
      mainPart = rel.target;
      break;
    }
  }
  if (mainPart.empty() || !archive.has(mainPart)) {
    // A ZIP that is neither kind of document: say so plainly rather than guess.
    if (extension == "docx" || extension == "xlsx" || extension == "pptx" || extension == "odt") {
      // With one of these extensions the file claims to be a document, so the lack of a main part
      // is reported as damage; any other name gets the "unsupported" message.
      throw ReadingFailure(damaged);
    }
    throw ReadingFailure(sentences::kUnsupported);
  }
  const std::string type = contentTypeOf(archive, mainPart, damaged);
  auto under = [&](std::string_view folder) { return mainPart.rfind(folder, 0) == 0; };
  ExtractedText out;
  // Macro-enabled files declare types with "ms-word", "ms-excel" or "ms-powerpoint" in place of
  // the usual names, hence two tests per kind. A declared type that fits none is refused, even if
  // the folder looks familiar.
  if (contains(type, "wordprocessingml") || contains(type, "ms-word") ||
      (type.empty() && under("word/"))) {
    out = readDocx(archive, mainPart);
  } else if (contains(type, "spreadsheetml") || contains(type, "ms-excel") ||
             (type.empty() && under("xl/"))) {
    out = readXlsx(archive, mainPart);
  } else if (contains(type, "presentationml") || contains(type, "ms-powerpoint") ||
             (type.empty() && under("ppt/"))) {
    out = readPptx(archive, mainPart);
  } else {
    throw ReadingFailure(sentences::kUnsupported);
  }
  archive.checkTextSize(out.text.size());
  return out;
}

}  // namespace engine::documents
