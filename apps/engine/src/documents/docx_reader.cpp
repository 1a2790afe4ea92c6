// Word documents: the body in reading order, then footnotes, endnotes, comments, headers and
// footers, because a name in a footnote or a header is as sensitive as one in the body.
#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "documents/ooxml_parts.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/zip_archive.hpp"

namespace engine::documents {

namespace {

constexpr const char* kDamaged = "This Word document is damaged and could not be opened.";
constexpr int kMaxDepth = 200;  // nesting beyond this is not a real document

void trimLineEnds(std::string& s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
}

void walk(const pugi::xml_node& node, std::string& out, int depth);

std::string tableRow(const pugi::xml_node& row, int depth) {
  std::string line;
  bool first = true;
  for (const auto& cell : row.children()) {
    if (localName(cell) != "tc") continue;
    std::string text;
    walk(cell, text, depth + 1);
    trimLineEnds(text);
    for (char& c : text) {
      if (c == '\n') c = ' ';
    }
    if (!first) line += " | ";
    line += text;
    first = false;
  }
  return line;
}

void walk(const pugi::xml_node& node, std::string& out, int depth) {
  if (depth > kMaxDepth) return;
  for (const auto& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = localName(child);
    if (name == "t") {
      out += child.child_value();
    } else if (name == "tab" || name == "ptab") {
      out += '\t';
    } else if (name == "br" || name == "cr") {
      out += '\n';
    } else if (name == "noBreakHyphen") {
      out += '-';
    } else if (name == "p") {
      walk(child, out, depth + 1);
      out += '\n';
    } else if (name == "tbl") {
      for (const auto& row : child.children()) {
        if (localName(row) == "tr") out += tableRow(row, depth + 1) + '\n';
      }
    } else if (name == "AlternateContent") {
      // The same drawing twice, new form and old; read one.
      walk(chosenAlternative(child), out, depth + 1);
    } else if (name == "del" || name == "delText" || name == "instrText" || name == "moveFrom" ||
               name == "rPr" || name == "pPr" || name == "sectPr" || name == "tblPr") {
      // Deleted revisions, field codes and formatting are not part of the reading text.
    } else {
      walk(child, out, depth + 1);
    }
  }
}

std::string readPart(ZipArchive& archive, const std::string& part) {
  pugi::xml_document doc;
  if (!loadXmlPart(doc, archive, part, kDamaged)) return {};
  std::string text;
  walk(doc.document_element(), text, 0);
  trimLineEnds(text);
  return text;
}

std::optional<std::int64_t> statedPageCount(ZipArchive& archive) {
  for (const auto& rel : relationshipsOf(archive, "", kDamaged)) {
    if (!relationshipIs(rel, "extended-properties")) continue;
    const auto xml = archive.read(rel.target);
    if (!xml) break;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml->data(), xml->size())) break;
    const auto pages = childNamed(doc.document_element(), "Pages");
    if (!pages) break;
    const long long n = pages.text().as_llong(-1);
    if (n > 0) return n;
  }
  return std::nullopt;
}

}  // namespace

ExtractedText readDocx(ZipArchive& archive, const std::string& mainPart) {
  ExtractedText out;
  out.format = "docx";
  out.text = readPart(archive, mainPart);

  const auto rels = relationshipsOf(archive, mainPart, kDamaged);
  std::vector<std::string> seen;  // first-page, even and default headers often repeat
  std::set<std::string> readParts;
  for (const char* kind : {"footnotes", "endnotes", "comments", "header", "footer"}) {
    for (const auto& rel : rels) {
      if (rel.external || !relationshipIs(rel, kind)) continue;
      if (!readParts.insert(rel.target).second) continue;  // a part named twice is read once
      const std::string extra = readPart(archive, rel.target);
      if (extra.empty() || std::find(seen.begin(), seen.end(), extra) != seen.end()) continue;
      seen.push_back(extra);
      if (!out.text.empty()) out.text += "\n\n";
      out.text += extra;
    }
  }
  out.pageCount = statedPageCount(archive);
  return out;
}

}  // namespace engine::documents
