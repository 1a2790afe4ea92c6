#pragma once
// The occupations and jurisdictions the service accepts, and the packs answers use.

#include <optional>
#include <string>
#include <string_view>

namespace standin {

// The occupation ids and jurisdictions the service accepts, and what an answer needs from them:
// the domain family and the title of the pack it is written with.

bool isOccupationIdShape(std::string_view id);
bool isKnownOccupation(std::string_view id);

// The family of the occupation, or "general" for none or an unknown id.
std::string familyOf(const std::optional<std::string>& occupationId);

bool isFamily(std::string_view family);
bool isJurisdiction(std::string_view jurisdiction);

// The pack title for a family and jurisdiction; "General" without a jurisdiction.
std::string packTitle(std::string_view family, const std::optional<std::string>& jurisdiction);

}  // namespace standin
