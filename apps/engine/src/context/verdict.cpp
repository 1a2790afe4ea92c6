/*
 * Builds the three-field JSON object that verifyPack returns for outcomes it decides itself.
 */
#include "context/pack_verdict.hpp"

namespace engine {

Json verdict(std::string_view outcome, bool mayTransmit, std::string_view message) {
  Json v = Json::object();
  v["outcome"] = outcome;
  v["mayTransmit"] = mayTransmit;
  v["message"] = message;
  return v;
}

}  // namespace engine
