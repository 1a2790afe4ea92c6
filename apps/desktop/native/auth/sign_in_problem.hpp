#pragma once
// The failure kind of every Cognito exchange, with the sentence the person sees. It reaches the
// interface as a command error: "needs_confirmation" for NotConfirmed, "sign_in_failed" for the
// rest, unless a command answers it under a code of its own.
#include <string>

#include "common/host_error.hpp"

namespace tessaline {

enum class SignInProblem {
  Unreachable,
  WrongCredentials,
  NotConfirmed,
  AlreadyRegistered,
  WeakPassword,
  WrongCode,
  CodeExpired,
  BadEmail,
  EmailNotSent,
  ResetRequired,
  TooManyTries,
  SessionEnded,
  ServiceFault,
};

inline const char* signInProblemMessage(SignInProblem problem) {
  switch (problem) {
    case SignInProblem::Unreachable:
      return "We could not reach Tessaline just now. Check your internet connection and try "
             "again.";
    case SignInProblem::WrongCredentials:
      return "That email and password do not match. Check them and try again.";
    case SignInProblem::NotConfirmed:
      return "Confirm your email first. We have sent you a code.";
    case SignInProblem::AlreadyRegistered:
      return "There is already an account for that email. Sign in instead.";
    case SignInProblem::WeakPassword:
      return "Use a password of at least 10 characters.";
    case SignInProblem::WrongCode:
      return "That code is not right. Check it and type it again.";
    case SignInProblem::CodeExpired:
      return "That code has run out. Ask for a new one.";
    case SignInProblem::BadEmail:
      return "That does not look like an email address.";
    case SignInProblem::EmailNotSent:
      return "We could not send the email just now. Please try again in a moment.";
    case SignInProblem::ResetRequired:
      return "Your password needs to be reset. Choose \u201cForgot password\u201d to set a new "
             "one.";
    case SignInProblem::TooManyTries:
      return "Too many tries just now. Wait a minute and try again.";
    case SignInProblem::SessionEnded:
      return "Your session has ended. Please sign in again.";
    case SignInProblem::ServiceFault:
      return "Something went wrong at our end. Please try again in a moment.";
  }
  return "Something went wrong at our end. Please try again in a moment.";
}

// A Cognito exchange that failed; thrown as the command error it is sent as.
struct SignInError : base::CodedError {
  SignInProblem problem;
  explicit SignInError(SignInProblem p)
      : base::CodedError(p == SignInProblem::NotConfirmed ? "needs_confirmation" : "sign_in_failed",
                         signInProblemMessage(p)),
        problem(p) {}
};

}  // namespace tessaline
