/*
 * Runs one blocking HTTP GET through libcurl and streams the body into a Sink, which appends it to
 * a string or writes it to a file. Both public functions build a Sink and hand it to fetch, which
 * judges the transfer by curl's result code and the response status together. The size cap and the
 * cancel flag act inside curl's callbacks, so either can end a transfer midway.
 */
#include "updater/download.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <functional>
#include <mutex>

namespace tessaline {

namespace {

struct Sink {
  std::uintmax_t maxBytes;
  std::uintmax_t received = 0;
  std::function<bool(const char*, std::size_t)> write;
};

size_t onBody(char* data, size_t size, size_t count, void* out) {
  auto* sink = static_cast<Sink*>(out);
  const std::size_t n = size * count;
  sink->received += n;
  // The count rises before the check: with maxBytes 10 and 6 bytes received, a chunk of 5 makes 11
  // and is refused whole, so write never sees it.
  if (sink->received > sink->maxBytes || !sink->write(data, n)) return 0;  // stops the transfer
  return n;
}

// A nonzero return makes curl abort. Curl keeps calling this while no data arrives, so a cancel is
// noticed on a silent line too.
int onProgress(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

bool fetch(const std::string& url, Sink& sink, const std::atomic<bool>& cancelled) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // Curl leaves the progress callback off by default; without this line the cancel flag would
  // never be read.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
  // No total limit (an archive may be large on a slow line), but a stalled line is given up.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  // The guard keeps the cast to the signed curl_off_t in range. This option refuses a body by its
  // announced length; onBody covers one that announces none.
  if (sink.maxBytes < static_cast<std::uintmax_t>(INT64_MAX)) {
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
  }
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return rc == CURLE_OK && status == 200;
}

}  // namespace

std::optional<std::string> fetchText(const std::string& url, std::uintmax_t maxBytes,
                                     const std::atomic<bool>& cancelled) {
  std::string body;
  Sink sink{maxBytes, 0, [&](const char* data, std::size_t n) {
              body.append(data, n);
              return true;
            }};
  if (!fetch(url, sink, cancelled)) return std::nullopt;
  return body;
}

bool fetchToFile(const std::string& url, const std::filesystem::path& to, std::uintmax_t maxBytes,
                 const std::atomic<bool>& cancelled) {
  // The "x" mode makes the open fail when the file already exists.
  std::FILE* file = std::fopen(to.c_str(), "wbx");
  if (file == nullptr) return false;
  Sink sink{maxBytes, 0,
            [file](const char* data, std::size_t n) { return std::fwrite(data, 1, n, file) == n; }};
  const bool fetched = fetch(url, sink, cancelled);
  // Closing flushes buffered bytes, so a full disk may show up only here; it must count towards
  // the result.
  const bool closed = std::fclose(file) == 0;
  return fetched && closed;
}

}  // namespace tessaline
