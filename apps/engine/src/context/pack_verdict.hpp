#pragma once
// Whether a context pack may be sent once the standard privacy scan has run over it.
//
// The rule: run the "standard" detectors over the pack and replace every finding with a
// placeholder, exactly as the send pipeline's scan will; then re-check that result as an
// outbound text (privacy.verifyOutbound's rule).
//   - "blocked", mayTransmit false: a credential or private key would still leave in clear.
//   - "needsReview", mayTransmit true: the scan will hide values it is unsure of; they stay
//     hidden unless the person releases them at the gate, so sending is allowed after a look.
//   - "allowed", mayTransmit true: otherwise.
// A pack that cannot be checked at all is "blocked": privacy fails closed.
// The person's hidden words are not known here; the host adds them to the real scan, which can
// only hide more, never less.
#include <functional>
#include <string_view>

#include "protocol/method_table.hpp"

namespace engine {

// Returns a VerificationVerdict for a rendered pack.
using PackVerifier = std::function<Json(std::string_view rendered)>;

// The verifier built on the engine's privacy scanner.
Json verifyPack(std::string_view rendered);

Json verdict(std::string_view outcome, bool mayTransmit, std::string_view message);

}  // namespace engine
