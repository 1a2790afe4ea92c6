/*
 * Feed text goes through parseUpdateFeed, which gives a complete UpdateOffer or nothing. Its
 * parsed order is what isNewer compares, while signedOfferComment works from a version string
 * alone.
 */
#include "updater/update_feed.hpp"

#include "common/endpoint_address.hpp"
#include "common/json.hpp"

namespace tessaline {

std::optional<UpdateOffer> parseUpdateFeed(std::string_view body) {
  // The false argument turns off parse exceptions: malformed text yields a discarded value, which
  // the object test below rejects.
  const Json feed = Json::parse(body, nullptr, false);
  if (!feed.is_object()) return std::nullopt;
  for (const char* member : {"version", "url", "signature"}) {
    if (!feed.contains(member) || !feed[member].is_string()) return std::nullopt;
  }
  UpdateOffer offer{feed["version"].get<std::string>(),
                    {},
                    feed["url"].get<std::string>(),
                    feed["signature"].get<std::string>()};
  auto order = parseSemanticVersion(offer.version);
  // Both checks must pass before order is filled, so a returned offer always holds a parsed
  // version.
  if (!order || !checkEndpointAddress(offer.url)) return std::nullopt;
  offer.order = std::move(*order);
  return offer;
}

std::string signedOfferComment(const std::string& version) {
  return "tessaline " + version;
}

bool isNewer(const UpdateOffer& offer, const SemanticVersion& running) {
  return compareVersions(offer.order, running) > 0;
}

}  // namespace tessaline
