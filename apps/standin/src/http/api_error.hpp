#pragma once
// A refusal with an HTTP status and the service's error body.

#include <stdexcept>
#include <string>

namespace standin {

// A refusal that becomes the service's error body {"error": {"code", "message"}} with `status`.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string code, const std::string& message)
      : std::runtime_error(message), status_(status), code_(std::move(code)) {}

  int status() const { return status_; }
  const std::string& code() const { return code_; }

 private:
  int status_;
  std::string code_;
};

inline ApiError invalidRequest(const std::string& message) {
  return ApiError(400, "invalid_request", message);
}

}  // namespace standin
