// OpenDocument text: paragraphs and headings in order, tables one row per line, with the
// format's encoded spaces, tabs and line breaks restored.
#include <algorithm>
#include <string_view>

#include "documents/ooxml_parts.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/zip_archive.hpp"

namespace engine::documents {

namespace {

// Pulls the text out of content.xml with one recursive function, walk, which appends to a string
// handed down by its caller. The flag inParagraph travels with the recursion and decides whether
// character data counts as text. Table cells are walked into strings of their own, so that a row
// can be put together as a single line. The page count comes from meta.xml, which is optional,
// while content.xml is required.
constexpr const char* kDamaged = sentences::kCorruptOdt;
// Bounds the recursion; elements nested deeper than this are left out.
constexpr int kMaxDepth = 200;

// Within a paragraph, white space in the XML is collapsed as the format requires; outside
// one it is only the file's indentation.
void appendCollapsed(std::string& out, std::string_view text) {
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (!space) {
      // Compares with the end of the output, not of this piece, so white space split between
      // neighbouring spans still collapses: "a " followed by " b" gives "a b".
      out += c;
    } else if (out.empty() || out.back() != ' ') {
      out += ' ';
    }
  }
}

void walk(const pugi::xml_node& node, std::string& out, int depth, bool inParagraph) {
  if (depth > kMaxDepth) return;
  for (const auto& child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      if (inParagraph) appendCollapsed(out, child.value());
      continue;
    }
    if (child.type() != pugi::node_element) continue;
    // Elements are matched without their prefix. The branch with an empty body drops elements
    // whose content is not part of the visible text, such as the deleted passages kept under
    // tracked-changes.
    const std::string_view name = localName(child);
    if (name == "s") {
      // A missing count means one space, and the upper bound keeps a huge stated count from
      // swelling the output.
      const long long n = std::clamp<long long>(child.attribute("text:c").as_llong(1), 1, 1000);
      out.append(static_cast<std::size_t>(n), ' ');
    } else if (name == "tab") {
      out += '\t';
    } else if (name == "line-break") {
      out += '\n';
    } else if (name == "p" || name == "h") {
      walk(child, out, depth + 1, true);
      out += '\n';
    } else if (name == "table-row") {
      std::string line;
      bool first = true;
      for (const auto& cell : child.children()) {
        // Cells hidden under a merged one are named covered-table-cell and are passed over here.
        if (localName(cell) != "table-cell") continue;
        std::string text;
        walk(cell, text, depth + 1, false);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        // Keeps the row on one line: a cell with paragraphs "b" and "c" comes back as "b\nc\n",
        // loses the last break and becomes "b c".
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (!first) line += " | ";
        line += text;
        first = false;
      }
      out += line + '\n';
    } else if (name == "tracked-changes" || name == "sequence-decls" || name == "variable-decls" ||
               name == "user-field-decls" || name == "bookmark-start" || name == "note-citation") {
    } else {
      // Spans, lists, sections and the like are transparent and pass on whether they sit in a
      // paragraph.
      walk(child, out, depth + 1, inParagraph);
    }
  }
}

}  // namespace

ExtractedText readOdt(ZipArchive& archive) {
  ExtractedText out;
  out.format = "odt";
  pugi::xml_document doc;
  if (!loadXmlPart(doc, archive, "content.xml", kDamaged)) throw ReadingFailure(kDamaged);
  const auto body = childNamed(doc.document_element(), "body");
  // A missing body gives a null node, which has no children, so the text is simply empty.
  walk(childNamed(body, "text"), out.text, 0, false);
  if (const auto meta = archive.read("meta.xml")) {
    pugi::xml_document m;
    // Broken metadata is ignored, not thrown, since only the page count depends on it.
    if (m.load_buffer(meta->data(), meta->size())) {
      const auto stats = m.select_node("//*[local-name()='document-statistic']").node();
      const long long pages = stats.attribute("meta:page-count").as_llong(0);
      if (pages > 0) out.pageCount = pages;
    }
  }
  return out;
}

}  // namespace engine::documents
