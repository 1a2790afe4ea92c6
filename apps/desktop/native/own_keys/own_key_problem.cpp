/*
 * Words each kind of provider failure for the person and wraps the sentence in the coded error
 * that reaches the interface. ownKeyError takes its text from ownKeyProblemMessage, so the two
 * cannot differ in wording. The kind alone picks the sentence; the model name and the detail each
 * appear in just one of them.
 */
#include "own_keys/own_key_problem.hpp"

#include <fmt/format.h>

namespace tessaline {

std::string ownKeyProblemMessage(OwnKeyProvider provider, const OwnKeyProblem& problem,
                                 const std::string& model) {
  const std::string_view label = providerLabel(provider);
  switch (problem.kind) {
    case OwnKeyProblemKind::Unreachable:
      return fmt::format("{} could not be reached. Check your internet connection and try again.",
                         label);
    case OwnKeyProblemKind::KeyRejected:
      return fmt::format("{} did not accept that key. Check it, or make a new one, and try again.",
                         label);
    case OwnKeyProblemKind::OutOfCredit:
      return fmt::format(
          "{} says this key has run out of credit or is over its rate limit. Check your "
          "account with them, or wait a minute.",
          label);
    case OwnKeyProblemKind::ModelNotOffered:
      return fmt::format(
          "{} does not offer the model \u201c{}\u201d to this key. Choose another in Settings.",
          label, model);
    case OwnKeyProblemKind::Busy:
      return fmt::format("{} is busy just now. Try again in a moment.", label);
    case OwnKeyProblemKind::Refused:
      // The detail arrives from judgeFailure with the key already scrubbed and at most 160
      // characters long, or as a bare "status 418" when the provider gave no words.
      return fmt::format("{} refused the request: {}", label, problem.detail);
    case OwnKeyProblemKind::Unreadable:
      return fmt::format("{} sent back an answer Tessaline could not read.", label);
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above; without
  // it such a value would run off the end of the function.
  return fmt::format("{} sent back an answer Tessaline could not read.", label);
}

base::CodedError ownKeyError(OwnKeyProvider provider, const OwnKeyProblem& problem,
                             const std::string& model) {
  return base::CodedError(kOwnKeyFailed, ownKeyProblemMessage(provider, problem, model));
}

}  // namespace tessaline
