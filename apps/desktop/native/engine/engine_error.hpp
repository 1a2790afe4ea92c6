#pragma once
// How a call to the local engine fails at the host, each kind with its fixed code and message.
#include <string>

#include "common/host_error.hpp"

namespace tessaline {

enum class EngineErrorKind { NotInstalled, Unavailable, Failed };

inline constexpr const char* kEngineNotInstalledMessage =
    "The local reading engine is not installed with this copy of Tessaline.";
inline constexpr const char* kEngineUnavailableMessage =
    "The local processing engine did not respond. Restart Tessaline and try again.";
inline constexpr const char* kEngineFailedMessage = "The local engine could not complete that.";

// A base::CodedError, so that a command calling the engine can let it pass through unchanged.
struct EngineError : base::CodedError {
  EngineErrorKind kind;

  EngineError(EngineErrorKind k, std::string errorCode, std::string errorMessage)
      : base::CodedError(std::move(errorCode), std::move(errorMessage)), kind(k) {}

  static EngineError notInstalled() {
    return {EngineErrorKind::NotInstalled, "engine_not_installed", kEngineNotInstalledMessage};
  }
  static EngineError unavailable() {
    return {EngineErrorKind::Unavailable, "engine_unavailable", kEngineUnavailableMessage};
  }
  // The engine answered and said no; `message` is its own sentence for the person.
  static EngineError failed(std::string message) {
    return {EngineErrorKind::Failed, "engine_error", std::move(message)};
  }
};

}  // namespace tessaline
