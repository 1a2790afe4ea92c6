#pragma once
// Public sources whose links stay in clear: the trusted sites of the expertise packs and the
// legislation and court sites of the product's jurisdictions. A statute's or a judgment's
// public address identifies no one, and hiding it takes from the model the source it was given.
// A link there that carries personal data (a query, a name in its path, a login) is still
// hidden. Stateless; safe from any thread.
#include <string_view>

namespace engine::privacy {

// Whether `host` (lower or mixed case, no port) is one of the public sources: an entry with a
// leading dot admits every host ending with it, a plain entry that host and its subdomains.
bool publicSourceHost(std::string_view host);

// Whether the link `url` ("https://..." or "www....") may stay in clear: on a public source,
// and carrying no personal data (no login, no query naming anyone, no person's name or e-mail
// address in its path).
bool publicSourceLink(std::string_view url);

}  // namespace engine::privacy
