#pragma once
// The update feed: one JSON object naming the newest version, where its archive is and the
// archive's minisign signature (see README, "Updates").
#include <optional>
#include <string>
#include <string_view>

#include "updater/semantic_version.hpp"

namespace tessaline {

struct UpdateOffer {
  std::string version;    // as the feed wrote it; shown to the person
  SemanticVersion order;  // the same, parsed for comparing
  std::string url;        // the archive: https, or http only to this computer
  std::string signature;  // the signature file's text, base64-encoded
};

// nullopt when the body is not such an object: not JSON, a member missing or of the wrong type,
// a malformed version, or an archive address that the endpoint rules refuse.
std::optional<UpdateOffer> parseUpdateFeed(std::string_view body);

// The trusted comment an archive of `version` is signed with: the product and the exact version
// ("tessaline 0.1.3"), so that the feed cannot offer an older signed archive under a new number.
std::string signedOfferComment(const std::string& version);

// True when the offer is newer than `running` by semantic-version order.
bool isNewer(const UpdateOffer& offer, const SemanticVersion& running);

}  // namespace tessaline
