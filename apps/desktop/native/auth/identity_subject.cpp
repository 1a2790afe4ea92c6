/*
 * Cuts the middle part out of a token, decodes it and reads one claim from the JSON; a failure at
 * any step gives none.
 */
#include "auth/identity_subject.hpp"

#include "base/base64.hpp"
#include "common/json.hpp"

namespace tessaline {

std::optional<std::string> identitySubject(const std::string& identityToken) {
  const std::size_t first = identityToken.find('.');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t second = identityToken.find('.', first + 1);
  if (second == std::string::npos || identityToken.find('.', second + 1) != std::string::npos) {
    return std::nullopt;
  }
  // base64url without padding, turned into the standard padded form.
  std::string payload = identityToken.substr(first + 1, second - first - 1);
  // The two base64 alphabets differ only in these characters. Padding then fills the last group of
  // four: 6 characters gain two "=".
  for (char& c : payload) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (payload.size() % 4 != 0) payload.push_back('=');
  const auto bytes = base::base64DecodeStrict(payload);
  if (!bytes) return std::nullopt;
  // With the last argument false, bad JSON yields a discarded value instead of an exception, and
  // the object check below turns it away.
  const Json claims = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!claims.is_object()) return std::nullopt;
  const auto sub = claims.find("sub");
  if (sub == claims.end() || !sub->is_string() || sub->get<std::string>().empty()) {
    return std::nullopt;
  }
  return sub->get<std::string>();
}

}  // namespace tessaline
