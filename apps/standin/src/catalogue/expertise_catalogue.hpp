#pragma once
// The occupations and jurisdictions the service accepts, and the packs answers use.

#include <optional>
#include <string>
#include <string_view>

namespace standin {

// The occupation ids and jurisdictions the service accepts, and what an answer needs from them:
// the domain family and the title of the pack it is written with.

bool is_occupation_id_shape(std::string_view id);
bool is_known_occupation(std::string_view id);

// The family of the occupation, or "general" for none or an unknown id.
std::string family_of(const std::optional<std::string>& occupation_id);

bool is_family(std::string_view family);
bool is_jurisdiction(std::string_view jurisdiction);

// The pack title for a family and jurisdiction; "General" without a jurisdiction.
std::string pack_title(std::string_view family, const std::optional<std::string>& jurisdiction);

}  // namespace standin
