/*
 * Settings start from the compiled-in macros, may be replaced from the environment when
 * kTestSwitches is set, and pass the endpoint check last.
 */
#include "updater/updater_settings.hpp"

#include <cstdlib>

#include "common/endpoint_address.hpp"
#include "common/test_switches.hpp"

#ifndef TESSALINE_UPDATE_ENDPOINT
#define TESSALINE_UPDATE_ENDPOINT ""
#endif
#ifndef TESSALINE_UPDATE_PUBLIC_KEY
#define TESSALINE_UPDATE_PUBLIC_KEY ""
#endif

namespace tessaline {

UpdaterSettings readUpdaterSettings() {
  UpdaterSettings settings{TESSALINE_UPDATE_ENDPOINT, TESSALINE_UPDATE_PUBLIC_KEY};
  if (kTestSwitches) {
    if (const char* endpoint = std::getenv("TESSALINE_UPDATE_ENDPOINT")) {
      settings.endpoint = endpoint;
    }
    if (const char* key = std::getenv("TESSALINE_UPDATE_PUBLIC_KEY")) settings.publicKey = key;
  }
  // Checking after the overrides covers either source; a refused override clears the endpoint and
  // does not bring back the compiled-in one.
  if (!checkEndpointAddress(settings.endpoint)) settings.endpoint.clear();
  return settings;
}

}  // namespace tessaline
