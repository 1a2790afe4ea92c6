#pragma once
// Base64url as identity tokens and JSON web keys write it.

#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Decodes unpadded (or padded) base64url; nullopt for any character outside the alphabet.
std::optional<std::string> base64urlDecode(std::string_view text);
std::string base64urlEncode(std::string_view bytes);

}  // namespace standin
