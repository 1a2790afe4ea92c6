#pragma once
// The account an identity token names: the `sub` claim of the Cognito ID token's payload. The
// token comes straight from Cognito over the host's own connection, so its payload is read, not
// verified here; the service checks every token it is sent.
#include <optional>
#include <string>

namespace tessaline {

// The `sub` claim when the token is three dot-separated parts whose middle one is base64url
// JSON with a non-empty string `sub`; none otherwise.
std::optional<std::string> identitySubject(const std::string& identityToken);

}  // namespace tessaline
