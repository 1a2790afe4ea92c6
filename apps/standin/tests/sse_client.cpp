/*
 * Posts a request with libcurl and splits the reply into server-sent events while it is still
 * arriving. Curl hands header lines to onHeader and pieces of the body to onBytes, and both fill
 * one SseStream through a shared Reader. The parser keeps an unfinished block in its buffer until
 * later bytes complete it, so pieces may break anywhere. After the transfer, readStream flushes
 * what the parser still holds and settles the final flags. progressKinds then reduces the events
 * to a short sequence for comparison.
 */
#include "sse_client.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace standin::testing {

std::vector<SseEvent> SseParser::feed(const std::string& bytes) {
  buffer_ += bytes;
  return takeBlocks(false);
}

std::vector<SseEvent> SseParser::finish() {
  return takeBlocks(true);
}

std::vector<SseEvent> SseParser::takeBlocks(bool atEnd) {
  std::vector<SseEvent> events;
  for (;;) {
    size_t end = std::string::npos;
    size_t skip = 0;
    for (size_t i = 0; i < buffer_.size(); ++i) {
      // Near the end of the buffer compare sees a shorter piece, so a half-received separator such
      // as "\r\n\r" does not match and waits for more bytes.
      if (buffer_.compare(i, 2, "\n\n") == 0) {
        end = i;
        skip = 2;
        break;
      }
      if (buffer_.compare(i, 4, "\r\n\r\n") == 0) {
        end = i;
        skip = 4;
        break;
      }
    }
    std::string block;
    if (end == std::string::npos) {
      // An unfinished block stays buffered until the stream ends; then the remainder is taken as a
      // last block, and clearing the buffer ends the loop on the next pass.
      if (!atEnd || buffer_.empty()) break;
      block = buffer_;
      buffer_.clear();
    } else {
      block = buffer_.substr(0, end);
      buffer_.erase(0, end + skip);
    }
    SseEvent event{"message", ""};
    bool hasData = false;
    size_t start = 0;
    while (start <= block.size()) {
      size_t stop = block.find('\n', start);
      if (stop == std::string::npos) stop = block.size();
      std::string line = block.substr(start, stop - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("event:", 0) == 0) {
        std::string name = line.substr(6);
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        event.event = name;
      } else if (line.rfind("data:", 0) == 0) {
        std::string data = line.substr(5);
        // One leading space is dropped from data, so "data:  x" keeps a space before the x, while
        // event names lose all of theirs.
        if (!data.empty() && data[0] == ' ') data.erase(0, 1);
        // Two lines "data: a" and "data: b" give "a\nb"; hasData also tells an empty first line
        // from no data at all.
        event.data += (hasData ? "\n" : "") + data;
        hasData = true;
      } else if (line.rfind(":", 0) == 0) {
        ++comments_;
      }
      start = stop + 1;
    }
    // A block without a data line yields no event, even if it names one; its comments have still
    // been counted.
    if (hasData) events.push_back(event);
  }
  return events;
}

namespace {

// The pointers are borrowed from readStream, which keeps their targets alive until the blocking
// transfer is over.
struct Reader {
  SseParser parser;
  SseStream* stream;
  const std::function<bool(const SseEvent&)>* onEvent;
  const std::function<void()>* onComment;
  bool stopped = false;
};

size_t onBytes(char* data, size_t size, size_t count, void* user) {
  auto* reader = static_cast<Reader*>(user);
  const std::string bytes(data, size * count);
  // Headers arrive before the body, so the status is already set here.
  if (reader->stream->status >= 300) {
    reader->stream->errorBody += bytes;
  }
  // Comments are seen as a rise in the parser's count, so onComment runs after the events of the
  // same piece, and not at all for a piece in which onEvent stopped.
  const int commentsBefore = reader->parser.comments();
  for (SseEvent& event : reader->parser.feed(bytes)) {
    reader->stream->events.push_back(event);
    if (*reader->onEvent && !(*reader->onEvent)(event)) {
      reader->stopped = true;
      // Returning fewer bytes than were given makes curl abort the transfer; later events in this
      // piece are dropped.
      return 0;
    }
  }
  if (*reader->onComment) {
    for (int i = commentsBefore; i < reader->parser.comments(); ++i) (*reader->onComment)();
  }
  return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* reader = static_cast<Reader*>(user);
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    const size_t space = line.find(' ');
    // In "HTTP/1.1 200 OK" the three characters after the first space give 200. An interim status
    // is overwritten by the final one.
    reader->stream->status = std::stol(line.substr(space + 1, 3));
  }
  const std::string key = "content-type:";
  if (line.size() > key.size()) {
    // Header names ignore case, so the name is lowered before comparing.
    std::string lowered = line.substr(0, key.size());
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowered == key) {
      std::string value = line.substr(key.size());
      while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
      reader->stream->contentType = value;
    }
  }
  return size * count;
}

}  // namespace

SseStream readStream(const std::string& url, const std::string& token, const std::string& body,
                     const std::function<bool(const SseEvent&)>& onEvent,
                     const std::function<void()>& onComment) {
  SseStream stream;
  Reader reader{SseParser{}, &stream, &onEvent, &onComment};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: text/event-stream");
  headers = curl_slist_append(headers, "Content-Type: application/json");
  const std::string authorization = "Authorization: Bearer " + token;
  headers = curl_slist_append(headers, authorization.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  // Curl keeps this pointer without copying, so body must live until the transfer ends.
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onBytes);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reader);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reader);
  // Keeps curl from using signals for timeouts, which is unsuitable in a process with several
  // threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 120L);
  const CURLcode code = curl_easy_perform(curl.get());
  // The list is not copied by curl, so it is freed only after the transfer.
  curl_slist_free_all(headers);
  // Events left over at the end are stored without being passed to onEvent.
  for (SseEvent& event : reader.parser.finish()) stream.events.push_back(event);
  stream.comments = reader.parser.comments();
  stream.completed = code == CURLE_OK && !reader.stopped;
  if (stream.status < 300) stream.errorBody.clear();
  return stream;
}

std::vector<std::string> progressKinds(const SseStream& stream) {
  std::vector<std::string> kinds;
  for (const SseEvent& event : stream.events) {
    if (event.event != "progress") continue;
    const nlohmann::json data = nlohmann::json::parse(event.data);
    std::string kind = data.value("kind", "");
    if (data.contains("state")) kind += ":" + data["state"].get<std::string>();
    // Adjacent repeats collapse: "a", "a", "b", "a" becomes "a", "b", "a", so the result does not
    // depend on how many events a step sent in a row.
    if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
  }
  return kinds;
}

}  // namespace standin::testing
