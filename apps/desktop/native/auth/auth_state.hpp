#pragma once
// The in-memory sign-in state: one per process, every member read and written only while the
// auth lock is held. The identity token never leaves memory except as a command's result; the
// refresh token never leaves the host except sealed into the vault.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tessaline {

struct AuthState {
  using Clock = std::chrono::steady_clock;

  // The auth lock: Cognito exchanges, refreshes, restores and sign-outs never interleave.
  // Never taken while the vault lock is held.
  std::mutex lock;
  std::optional<std::string> refreshToken;
  std::optional<std::string> identityToken;
  // The identity token is handed out only while the clock is before this instant.
  Clock::time_point identityExpiry{};
  // The monotonic clock; tests move it forward to age a token without waiting.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

}  // namespace tessaline
