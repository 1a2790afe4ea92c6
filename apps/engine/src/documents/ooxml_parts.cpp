/*
 * Gives the Office and OpenDocument readers a common way from an archive to parsed XML. Parts are
 * loaded through loadXmlPart, which tells a missing part (false) from a malformed one (an
 * exception). relationshipsOf builds on it to list what a part refers to, and the name helpers let
 * callers ignore whichever namespace prefixes a file uses.
 */
#include "documents/ooxml_parts.hpp"

#include "documents/reading_failure.hpp"
#include "documents/zip_archive.hpp"

namespace engine::documents {

void parseXmlPart(pugi::xml_document& doc, const std::string& xml, const char* damaged) {
  // parse_ws_pcdata keeps text nodes made only of white space, without which the space between two
  // formatted runs would vanish. load_buffer works on its own copy, so the document stays valid
  // after the caller's string is gone.
  const auto result = doc.load_buffer(
      xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
  if (!result) throw ReadingFailure(damaged);
}

bool loadXmlPart(pugi::xml_document& doc, ZipArchive& archive, const std::string& part,
                 const char* damaged) {
  const auto xml = archive.read(part);
  if (!xml) return false;
  parseXmlPart(doc, *xml, damaged);
  return true;
}

// Falls back only when there is no Choice; with neither, the result is a null node.
pugi::xml_node chosenAlternative(const pugi::xml_node& alternateContent) {
  pugi::xml_node pick = childNamed(alternateContent, "Choice");
  return pick ? pick : childNamed(alternateContent, "Fallback");
}

std::vector<Relationship> relationshipsOf(ZipArchive& archive, const std::string& part,
                                          const char* damaged) {
  std::string relsPath;
  const auto slash = part.find_last_of('/');
  if (part.empty()) {
    relsPath = "_rels/.rels";
  } else if (slash == std::string::npos) {
    relsPath = "_rels/" + part + ".rels";
  } else {
    // The list sits in a _rels folder beside the part: "word/document.xml" has
    // "word/_rels/document.xml.rels".
    relsPath = part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
  }
  std::vector<Relationship> out;
  pugi::xml_document doc;
  if (!loadXmlPart(doc, archive, relsPath, damaged)) return out;
  for (const auto& node : doc.document_element().children()) {
    if (localName(node) != "Relationship") continue;
    Relationship r;
    r.id = node.attribute("Id").value();
    r.type = node.attribute("Type").value();
    r.external = std::string_view(node.attribute("TargetMode").value()) == "External";
    const std::string target = node.attribute("Target").value();
    // External targets stay as written, since they are not archive paths; others are resolved
    // against the part that names them.
    r.target = r.external ? target : resolvePartPath(part.empty() ? std::string() : part, target);
    out.push_back(std::move(r));
  }
  return out;
}

bool relationshipIs(const Relationship& rel, std::string_view suffix) {
  const std::string_view t(rel.type);
  // The strict size comparison guarantees a character before the suffix, so the index of the slash
  // cannot wrap below zero. Without the slash test, a longer name with the same ending would
  // match.
  return t.size() > suffix.size() && t.substr(t.size() - suffix.size()) == suffix &&
         t[t.size() - suffix.size() - 1] == '/';
}

// The view points into the document's own memory and is valid only as long as the document; "w:p"
// gives "p".
std::string_view localName(const pugi::xml_node& node) {
  const std::string_view name(node.name());
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only. No match gives a null node, which tests false and has no
// children, so calls can be chained.
pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view name) {
  for (const auto& c : node.children()) {
    if (c.type() == pugi::node_element && localName(c) == name) return c;
  }
  return {};
}

}  // namespace engine::documents
