#include "net/http_fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace standin {

namespace {

void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string* body;
  const std::function<bool(const std::string&)>* on_data;
};

size_t write_callback(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t length = size * count;
  std::string piece(data, length);
  if (sink->on_data != nullptr) {
    if (!(*sink->on_data)(piece)) return 0;  // makes curl stop with a write error
  } else {
    sink->body->append(piece);
  }
  return length;
}

FetchResult perform(CURL* curl, Sink& sink) {
  FetchResult result;
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_callback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  result.reached = code == CURLE_OK || (code == CURLE_WRITE_ERROR && result.status != 0);
  if (code != CURLE_OK) result.failure = error[0] != 0 ? error : curl_easy_strerror(code);
  return result;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool is_permitted_url(const std::string& url) {
  if (starts_with(url, "https://")) return url.size() > 8;
  for (const std::string host : {"127.0.0.1", "localhost", "[::1]"}) {
    const std::string base = "http://" + host;
    if (url == base) return true;
    if (starts_with(url, base) && (url[base.size()] == ':' || url[base.size()] == '/')) return true;
  }
  return false;
}

FetchResult http_get(const std::string& url, long timeout_seconds) {
  global_init_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  std::string body;
  Sink sink{&body, nullptr};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeout_seconds);
  FetchResult result = perform(curl.get(), sink);
  result.body = std::move(body);
  return result;
}

FetchResult http_post_streamed(const std::string& url, const std::vector<std::string>& headers,
                               const std::string& body, long timeout_seconds,
                               const std::function<bool(const std::string&)>& on_data) {
  global_init_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  curl_slist* list = nullptr;
  for (const std::string& header : headers) list = curl_slist_append(list, header.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, curl_slist_free_all);
  std::string unused;
  Sink sink{&unused, &on_data};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeout_seconds);
  return perform(curl.get(), sink);
}

}  // namespace standin
