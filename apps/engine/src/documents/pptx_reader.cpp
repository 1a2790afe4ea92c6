// PowerPoint presentations: slides in the presentation's order, each slide's text and then
// its speaker notes.
#include <algorithm>
#include <set>
#include <string_view>

#include "documents/ooxml_parts.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/zip_archive.hpp"

namespace engine::documents {

namespace {

constexpr const char* kDamaged = "This PowerPoint presentation is damaged and could not be opened.";
// Nesting below this level is dropped without an error, so hostile or broken markup cannot exhaust
// the call stack through walk().
constexpr int kMaxDepth = 200;

// Appends the visible text under `node` to `out` in document order, going by local names so the
// namespace prefix does not matter. It calls itself for containers and passes depth + 1 each time,
// which is what makes the limit hold.
void walk(const pugi::xml_node& node, std::string& out, int depth) {
  if (depth > kMaxDepth) return;
  for (const auto& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = localName(child);
    if (name == "t") {
      out += child.child_value();
    } else if (name == "br") {
      out += '\n';
    } else if (name == "p") {
      walk(child, out, depth + 1);
      out += '\n';
    } else if (name == "tr") {
      std::string line;
      for (const auto& cell : child.children()) {
        if (localName(cell) != "tc") continue;
        std::string text;
        // The cell is collected apart from the row so its own line breaks can be removed.
        // Paragraphs "A" and "B" arrive as "A\nB\n", lose the last break and become "A B", keeping
        // one table row on one line.
        walk(cell, text, depth + 1);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (!line.empty()) line += " | ";
        line += text;
      }
      out += line + '\n';
    } else if (name == "AlternateContent") {
      // Only the branch picked by chosenAlternative is walked. Walking every branch would repeat
      // content that is stored in more than one form.
      walk(chosenAlternative(child), out, depth + 1);
    } else if (name == "rPr" || name == "pPr" || name == "spPr" || name == "endParaRPr") {
    } else {
      // Unknown elements are treated as containers, so text inside wrappers not named here is
      // still found.
      walk(child, out, depth + 1);
    }
  }
}

std::string partText(ZipArchive& archive, const std::string& part) {
  pugi::xml_document doc;
  // An unloaded part gives empty text, and readPptx then keeps the bare "Slide N" heading.
  if (!loadXmlPart(doc, archive, part, kDamaged)) return {};
  std::string text;
  walk(doc.document_element(), text, 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Notes pages repeat the slide number in a placeholder; keep only their body text.
std::string notesText(ZipArchive& archive, const std::string& part) {
  pugi::xml_document doc;
  if (!loadXmlPart(doc, archive, part, kDamaged)) return {};
  std::string text;
  for (const auto& sp : doc.select_nodes("//*[local-name()='sp']")) {
    // A shape without a placeholder is kept. A placeholder with no type attribute reads as an
    // empty type and is left out, like any type other than "body".
    const auto ph = sp.node().select_node(".//*[local-name()='ph']").node();
    const std::string_view type = ph.attribute("type").value();
    if (ph && type != "body") continue;
    walk(sp.node(), text, 0);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

ExtractedText readPptx(ZipArchive& archive, const std::string& mainPart) {
  ExtractedText out;
  out.format = "pptx";
  pugi::xml_document presentation;
  if (!loadXmlPart(presentation, archive, mainPart, kDamaged)) throw ReadingFailure(kDamaged);
  const auto rels = relationshipsOf(archive, mainPart, kDamaged);

  // A slide or notes page listed more than once is read once: a small file that names one
  // slide thousands of times must not multiply its text.
  std::set<std::string> seenSlides;
  std::set<std::string> seenNotes;
  std::int64_t number = 0;
  for (const auto& id : childNamed(presentation.document_element(), "sldIdLst").children()) {
    if (localName(id) != "sldId") continue;
    std::string relId;
    for (const auto& attr : id.attributes()) {
      const std::string_view name(attr.name());
      // The prefix bound to the relationships namespace can vary, so only the ":id" ending is
      // compared. The slide's plain "id" attribute is too short to match.
      if (name.size() > 3 && name.substr(name.size() - 3) == ":id") relId = attr.value();
    }
    const auto rel = std::find_if(rels.begin(), rels.end(),
                                  [&](const Relationship& r) { return r.id == relId; });
    if (rel == rels.end() || rel->external || !relationshipIs(*rel, "slide")) continue;
    if (!seenSlides.insert(rel->target).second) continue;
    // Counted only after the skips above, so slide numbers have no gaps and pageCount equals the
    // number of slide blocks written.
    ++number;
    std::string block = "Slide " + std::to_string(number);
    const std::string body = partText(archive, rel->target);
    if (!body.empty()) block += '\n' + body;
    for (const auto& slideRel : relationshipsOf(archive, rel->target, kDamaged)) {
      if (slideRel.external || !relationshipIs(slideRel, "notesSlide")) continue;
      if (!seenNotes.insert(slideRel.target).second) continue;
      const std::string notes = notesText(archive, slideRel.target);
      if (!notes.empty()) block += "\nNotes: " + notes;
    }
    if (!out.text.empty()) out.text += "\n\n";
    out.text += block;
    // The running total is passed on after each slide rather than once at the end, when all the
    // text would already be in memory.
    archive.checkTextSize(out.text.size());
  }
  out.pageCount = number;
  return out;
}

}  // namespace engine::documents
