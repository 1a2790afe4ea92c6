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
  // Taken before the auth lock is let go and held until the session write that follows is done,
  // so session writes land in the order their exchanges ran: a sign-out that comes after a
  // sign-in always has the last word in the vault. Order: auth lock, then this, then the vault.
  std::mutex storeTurn;
  std::optional<std::string> refreshToken;
  std::optional<std::string> identityToken;
  // The identity token is handed out only while the clock is before this instant.
  Clock::time_point identityExpiry{};
  // The monotonic clock; tests move it forward to age a token without waiting.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  // Tests pause here, just before a session write, to line up commands that race.
  std::function<void()> beforeSessionWrite;
};

}  // namespace tessaline
