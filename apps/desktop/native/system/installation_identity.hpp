#pragma once
// The stable id of this copy of the application, with the platform and versions it reports.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace tessaline {

// Accepts 32 hex digits, the hyphenated form, the braced form and the urn:uuid: form, in
// either case, after trimming white space; answers the lowercase hyphenated form.
std::optional<std::string> parseUuid(std::string_view text);

// A fresh version-4 UUID from the system's secure random source.
std::string newUuid();

// PRETTY_NAME of an os-release file's text, or nullopt when it has none.
std::optional<std::string> prettyNameFromOsRelease(std::string_view text);

// This system's name and version, as reported in `osVersion`.
std::string linuxVersionName();

// Reads or makes the id in the data directory and answers the command's object.
// Throws base::CodedError ("vault_error") when it cannot.
Json installationIdentity(const std::optional<std::filesystem::path>& dataDir);

}  // namespace tessaline
