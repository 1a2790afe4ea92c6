/*
 * Performs HTTP requests with libcurl, each on a fresh handle, so calls share no connection state.
 * Both public calls go through perform: without a callback the body is gathered whole under a
 * total time limit, with one the pieces of a 2xx body are handed on as they arrive and only
 * silence is limited. A reply with an error status is returned like any other; an exception means
 * the transfer itself failed.
 */
#include "common/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace tessaline {

namespace {

void initOnce() {
  // libcurl's global set-up is not thread-safe in every build, so call_once makes the first
  // request do it while others wait.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  // libcurl takes any count other than the one it offered as a write error, so the callbacks
  // return the full size even when they skip a line.
  return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* out) {
  std::string line(data, size * count);
  // The status line "HTTP/1.1 200 OK" has no colon and is skipped. Splitting at the first colon
  // keeps later ones in the value; when a name repeats, the last value wins.
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string value = line.substr(colon + 1);
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    value.erase(value.begin(), std::find_if(value.begin(), value.end(), notSpace));
    // base() points just past the last non-space character, so this cuts the trailing CR LF: "
    // text/html\r\n" ends as "text/html".
    value.erase(std::find_if(value.rbegin(), value.rend(), notSpace).base(), value.end());
    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
  }
  return size * count;
}

// What the two stream callbacks share. It points at locals of perform and so is valid only while
// that call runs.
struct StreamSink {
  HttpResponse* response;
  CURL* curl;
  const std::function<bool(std::string_view)>* onBody;
  bool stopped = false;
};

size_t onStreamBody(char* data, size_t size, size_t count, void* out) {
  auto* sink = static_cast<StreamSink*>(out);
  long status = 0;
  curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
  // An error reply, redirects included, is kept for the caller to read and does not reach onBody
  // as if it were content.
  if (status < 200 || status > 299) {
    sink->response->body.append(data, size * count);
    return size * count;
  }
  if (!(*sink->onBody)(std::string_view(data, size * count))) {
    sink->stopped = true;
    return 0;  // ends the transfer
  }
  return size * count;
}

// Called now and then while a stream waits for its next piece, so a stop is heard even then.
int onStreamWait(void* out, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<StreamSink*>(out);
  // An empty piece asks only whether to go on. This can happen before a status has arrived, so
  // onBody must accept empty pieces at any time.
  if (!(*sink->onBody)(std::string_view())) {
    sink->stopped = true;
    return 1;  // ends the transfer
  }
  return 0;
}

}  // namespace

HttpResponse HttpClient::send(const HttpRequest& request) const {
  return perform(request, nullptr).response;
}

HttpClient::Streamed HttpClient::stream(const HttpRequest& request,
                                        const std::function<bool(std::string_view)>& onBody) const {
  return perform(request, &onBody);
}

HttpClient::Streamed HttpClient::perform(
    const HttpRequest& request, const std::function<bool(std::string_view)>* onBody) const {
  initOnce();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) throw HttpTransportError("the HTTP client could not be started", false);
  HttpResponse response;
  StreamSink sink{&response, curl, onBody};
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  curl_slist* pinned = nullptr;
  for (const std::string& entry : request.pinned) pinned = curl_slist_append(pinned, entry.c_str());
  if (pinned != nullptr) curl_easy_setopt(curl, CURLOPT_RESOLVE, pinned);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method != "GET" && request.method != "HEAD") {
    // libcurl keeps this pointer without copying, so the request must outlive the transfer. The
    // explicit size lets a body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (onBody == nullptr) {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  } else {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onStreamBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onStreamWait);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    // Progress calls are off by default; without this line onStreamWait would not run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
  // Keeps libcurl from using signals for time-outs, which is unsafe in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: a redirected request could carry a key to another host.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  if (limit_.count() > 0 && onBody == nullptr) {
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit_.count()));
  } else if (limit_.count() > 0) {
    // A streamed answer may rightly take longer than the limit in all; silence may not.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limit_.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // This option counts whole seconds and zero would switch it off, so a limit of 500 ms becomes
    // 1 second and 2500 ms becomes 2.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(limit_.count() / 1000)));
  }
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  curl_slist_free_all(headers);
  curl_slist_free_all(pinned);
  curl_easy_cleanup(curl);
  // Tested before rc, because a transfer ended by a callback also comes back as an error, though
  // the caller asked for it.
  if (sink.stopped) return {std::move(response), true};
  if (rc != CURLE_OK) {
    throw HttpTransportError(curl_easy_strerror(rc), rc == CURLE_OPERATION_TIMEDOUT);
  }
  return {std::move(response), false};
}

}  // namespace tessaline
