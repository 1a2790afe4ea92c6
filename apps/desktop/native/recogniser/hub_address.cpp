/*
 * Chooses the base address for downloads, builds file addresses on it and decides which redirects
 * a download may follow. Overrides from the environment pass through accepted, and redirect
 * targets are split by libcurl's URL parser in originOf so that whole hosts are compared rather
 * than text prefixes.
 */
#include "recogniser/hub_address.hpp"

#include <curl/curl.h>

#include <memory>

#include "common/endpoint_address.hpp"

namespace tessaline {

namespace {

struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
};

std::optional<Origin> originOf(std::string_view address) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
    char* value = nullptr;
    if (curl_url_get(url.get(), which, &value, flags) != CURLUE_OK) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
  };
  auto scheme = part(CURLUPART_SCHEME, 0);
  auto host = part(CURLUPART_HOST, 0);
  auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  // Host names ignore case, while the comparisons in isHubHost and mayFollowRedirect are exact.
  for (char& c : *host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return Origin{*scheme, *host, *port};
}

bool isHubHost(std::string_view host) {
  for (std::string_view own : {"huggingface.co", "hf.co"}) {
    if (host == own) return true;
    // The character before the suffix must be a dot: "cdn.hf.co" has one at 9 - 5 - 1 = 3 and
    // passes, while "nothf.co" has "t" at index 2 and does not.
    if (host.size() > own.size() + 1 && host.ends_with(own) &&
        host[host.size() - own.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

std::optional<std::string> accepted(const char* value) {
  if (value == nullptr || *value == '\0' || !checkEndpointAddress(value)) return std::nullopt;
  std::string base(value);
  while (base.ends_with('/')) base.pop_back();
  return base;
}

}  // namespace

// An unset, empty or unacceptable override falls through to the next choice, so the test variable
// is tried first, then HF_ENDPOINT, then kHubOrigin.
std::string hubBaseUrl(const std::function<const char*(const char*)>& env, bool testSwitches) {
  if (testSwitches) {
    if (auto base = accepted(env("TESSALINE_HUB_BASE_URL"))) return *base;
  }
  if (auto base = accepted(env("HF_ENDPOINT"))) return *base;
  return std::string(kHubOrigin);
}

std::string hubFileUrl(std::string_view base, std::string_view name, std::string_view revision,
                       std::string_view file) {
  std::string url(base);
  url.append("/").append(name).append("/resolve/").append(revision).append("/").append(file);
  return url;
}

// A target that does not parse is refused. The hub's https hosts are allowed whatever the base is,
// so a mirror may send a download on to the hub.
bool mayFollowRedirect(std::string_view base, std::string_view target) {
  auto to = originOf(target);
  if (!to) return false;
  if (to->scheme == "https" && isHubHost(to->host)) return true;
  auto from = originOf(base);
  return from && from->scheme == to->scheme && from->host == to->host && from->port == to->port;
}

}  // namespace tessaline
