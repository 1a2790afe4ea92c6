/*
 * Sends one blocking libcurl request per call and returns its outcome as a FetchResult. Both
 * request functions create their own handle, aim a Sink at either a string or a callback, and
 * leave the shared settings and the transfer to perform. A failed transfer is reported in the
 * result, not thrown. Neither function calls isPermittedUrl, so the caller has to ask it first.
 */
#include "net/http_fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace standin {

namespace {

void globalInitOnce() {
  // Handles may be created on several threads at once; call_once makes late arrivals wait until
  // the global setup has finished.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Decides where the reply goes: with a non-null onData each piece goes there and body stays
// untouched.
struct Sink {
  std::string* body;
  const std::function<bool(const std::string&)>* onData;
};

size_t writeCallback(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t length = size * count;
  std::string piece(data, length);
  if (sink->onData != nullptr) {
    if (!(*sink->onData)(piece)) return 0;  // makes curl stop with a write error
  } else {
    sink->body->append(piece);
  }
  return length;
}

FetchResult perform(CURL* curl, Sink& sink) {
  FetchResult result;
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back as its own 3xx status instead of sending the request on to an address
  // the caller did not name.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  // A callback that stops the transfer gives CURLE_WRITE_ERROR although a reply came, so with
  // status 200 it counts as reached. A timeout halfway does not, even if status is already set.
  result.reached = code == CURLE_OK || (code == CURLE_WRITE_ERROR && result.status != 0);
  if (code != CURLE_OK) result.failure = error[0] != 0 ? error : curl_easy_strerror(code);
  return result;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool isPermittedUrl(const std::string& url) {
  if (starts_with(url, "https://")) return url.size() > 8;
  for (const std::string host : {"127.0.0.1", "localhost", "[::1]"}) {
    const std::string base = "http://" + host;
    if (url == base) return true;
    if (starts_with(url, base) && (url[base.size()] == ':' || url[base.size()] == '/')) return true;
  }
  return false;
}

FetchResult httpGet(const std::string& url, long timeoutSeconds) {
  globalInitOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  std::string body;
  Sink sink{&body, nullptr};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
  FetchResult result = perform(curl.get(), sink);
  result.body = std::move(body);
  return result;
}

FetchResult httpPostStreamed(const std::string& url, const std::vector<std::string>& headers,
                             const std::string& body, long timeoutSeconds,
                             const std::function<bool(const std::string&)>& onData) {
  globalInitOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  curl_slist* list = nullptr;
  for (const std::string& header : headers) list = curl_slist_append(list, header.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, curl_slist_free_all);
  std::string unused;
  Sink sink{&unused, &onData};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
  // The explicit size lets the body contain zero bytes; curl keeps only the pointer, so `body`
  // must live until perform returns.
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
  return perform(curl.get(), sink);
}

}  // namespace standin
