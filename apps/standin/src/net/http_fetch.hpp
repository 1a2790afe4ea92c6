#pragma once
// Outgoing HTTP calls, limited to https and loopback http.

#include <functional>
#include <string>
#include <vector>

namespace standin {

struct FetchResult {
  bool reached = false;  // false when no HTTP reply came at all
  long status = 0;
  std::string body;
  std::string failure;  // what went wrong underneath, when not reached
};

// Whether `url` may be called: https anywhere, plain http only on the loopback interface.
bool isPermittedUrl(const std::string& url);

// One GET with a time limit.
FetchResult httpGet(const std::string& url, long timeoutSeconds);

// One POST whose reply body is handed over piece by piece as it arrives; `onData` returning
// false stops the transfer.
FetchResult httpPostStreamed(const std::string& url, const std::vector<std::string>& headers,
                             const std::string& body, long timeoutSeconds,
                             const std::function<bool(const std::string&)>& onData);

}  // namespace standin
