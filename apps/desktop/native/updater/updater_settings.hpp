#pragma once
// Where the update feed is and which key signs the updates: build settings, which
// TESSALINE_UPDATE_ENDPOINT and TESSALINE_UPDATE_PUBLIC_KEY replace in builds that take test
// switches.
#include <string>

namespace tessaline {

struct UpdaterSettings {
  // The feed's address; empty when there is none to check (a build without one, or an
  // override that the endpoint rules refuse: https to any host, http only to this computer).
  std::string endpoint;
  // The text of the minisign public-key file, base64-encoded (152 characters).
  std::string publicKey;
};

UpdaterSettings readUpdaterSettings();

}  // namespace tessaline
