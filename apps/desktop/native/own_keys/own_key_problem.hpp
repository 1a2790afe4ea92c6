#pragma once
// OwnKeyProblem: how a provider request made with a person's own key can fail, each with the
// sentence the person sees. It reaches the interface with the code "own_key_failed".
#include <string>

#include "common/host_error.hpp"
#include "own_keys/own_key_provider.hpp"

namespace tessaline {

enum class OwnKeyProblemKind {
  Unreachable,
  KeyRejected,
  OutOfCredit,
  ModelNotOffered,
  Busy,
  Refused,
  Unreadable,
};

struct OwnKeyProblem {
  OwnKeyProblemKind kind;
  std::string detail;  // the provider's words, for Refused only
};

// The sentence for a problem; `model` is the model the request named (empty for a check).
std::string ownKeyProblemMessage(OwnKeyProvider provider, const OwnKeyProblem& problem,
                                 const std::string& model);

inline constexpr const char* kOwnKeyFailed = "own_key_failed";

// Thrown by the provider calls; the commands turn it into the "own_key_failed" error.
struct OwnKeyFailure : std::runtime_error {
  OwnKeyProblem problem;
  explicit OwnKeyFailure(OwnKeyProblem p)
      : std::runtime_error("own key request failed"), problem(std::move(p)) {}
};

base::CodedError ownKeyError(OwnKeyProvider provider, const OwnKeyProblem& problem,
                             const std::string& model);

}  // namespace tessaline
