/*
 * Downloads one file over HTTP, passing its body to the caller's sink piece by piece. Each hop
 * gets a new curl handle and Transfer; redirects are followed by hand so that mayFollowRedirect
 * can judge each target before it is contacted. The callbacks stop a transfer by their return
 * value and leave the reason in the Transfer or the cancel flag, which the loop turns into a
 * FetchOutcome.
 */
#include "recogniser/model_fetch.hpp"

#include <curl/curl.h>

#include <mutex>

#include "recogniser/hub_address.hpp"

namespace tessaline {

namespace {

constexpr int kMaxRedirects = 5;

struct Transfer {
  CURL* curl;
  std::uintmax_t maxBytes;
  const std::function<bool(const char*, std::size_t)>& sink;
  const std::atomic<bool>& cancelled;
  std::uintmax_t received = 0;
  bool overlong = false;
  bool sinkFailed = false;
};

// Returning fewer bytes than were given makes curl abort. The size is checked before the sink is
// called, so the sink never gets more than maxBytes: with a limit of 100 and pieces of 60 and 50,
// received becomes 110 and only the first 60 were passed on.
size_t onBody(char* data, size_t size, size_t count, void* out) {
  auto* t = static_cast<Transfer*>(out);
  const std::size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return n;  // a redirect's or a refusal's own body is not the file
  t->received += n;
  if (t->received > t->maxBytes) {
    t->overlong = true;
    return 0;
  }
  if (!t->sink(data, n)) {
    t->sinkFailed = true;
    return 0;
  }
  return n;
}

// A nonzero return makes curl abort, so a cancel takes effect even while no body data arrives.
int onProgress(void* out, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(out)->cancelled.load() ? 1 : 0;
}

}  // namespace

FetchResult fetchModelFile(const std::string& base, const std::string& url, std::uintmax_t maxBytes,
                           const std::function<bool(const char*, std::size_t)>& sink,
                           const std::atomic<bool>& cancelled) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::string at = url;
  // Hop 0 is the first request, so up to six requests are made; a sixth that redirects again ends
  // the loop as redirectedAway.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return {FetchOutcome::unreachable, 0};
    Transfer t{curl, maxBytes, sink, cancelled};
    curl_easy_setopt(curl, CURLOPT_URL, at.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // curl calls the progress function only when NOPROGRESS is off; without this line onProgress
    // would never run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // No total limit (the weights are large and a line may be slow), but a stalled one is
    // given up.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Under 1 byte per second for 60 seconds ends the transfer: unreachable if no status had come,
    // interrupted after a 200.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    std::string next;
    if (char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
      // The location string belongs to the handle, so it is copied before the cleanup below frees
      // it.
      next = location;
    }
    curl_easy_cleanup(curl);

    // These come before the curl code because an abort from a callback also shows up as a curl
    // error, and after a 200 would pass for interrupted.
    if (cancelled.load()) return {FetchOutcome::cancelled, status};
    if (t.overlong) return {FetchOutcome::overlong, status};
    if (t.sinkFailed) return {FetchOutcome::writeFailed, status};
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
        rc == CURLE_COULDNT_RESOLVE_PROXY || (rc == CURLE_OPERATION_TIMEDOUT && status == 0) ||
        (rc != CURLE_OK && status == 0)) {
      return {FetchOutcome::unreachable, status};
    }
    if (status >= 300 && status < 400 && !next.empty()) {
      if (!mayFollowRedirect(base, next)) return {FetchOutcome::redirectedAway, status};
      at = next;
      continue;
    }
    // The status is judged before rc, so a 404 whose body broke off is still refused; interrupted
    // means a 200 that did not complete.
    if (status != 200) return {FetchOutcome::refused, status};
    if (rc != CURLE_OK) return {FetchOutcome::interrupted, status};
    return {FetchOutcome::fetched, status};
  }
  return {FetchOutcome::redirectedAway, 0};
}

}  // namespace tessaline
