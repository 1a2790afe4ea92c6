#pragma once
// The pieces of an Office Open XML package that every reader needs: parsing a part,
// following relationships, and element names without their namespace prefix.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace engine::documents {

class ZipArchive;

struct Relationship {
  std::string id;
  std::string type;    // the full relationship type URI
  std::string target;  // resolved to a path inside the archive
  bool external = false;
};

// Parses XML text; pugixml expands no external or declared entities, so a part cannot pull
// in files or grow without bound. Throws ReadingFailure with `damaged` for malformed XML.
void parseXmlPart(pugi::xml_document& doc, const std::string& xml, const char* damaged);

// Reads and parses one part into `doc`; false when the archive has no such part. Throws
// ReadingFailure with `damaged` for malformed XML.
bool loadXmlPart(pugi::xml_document& doc, ZipArchive& archive, const std::string& part,
                 const char* damaged);

// The relationships of a part ("" for the package's own), empty when it has none.
std::vector<Relationship> relationshipsOf(ZipArchive& archive, const std::string& part,
                                          const char* damaged);

// True when the relationship type ends with "/" + suffix.
bool relationshipIs(const Relationship& rel, std::string_view suffix);

// The element's name after any "prefix:".
std::string_view localName(const pugi::xml_node& node);

// First child element (at any depth when deep) with that local name.
pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view name);

// The one branch of an mc:AlternateContent to read: the same content appears in a newer form
// ("Choice") and an older one ("Fallback").
pugi::xml_node chosenAlternative(const pugi::xml_node& alternateContent);

}  // namespace engine::documents
