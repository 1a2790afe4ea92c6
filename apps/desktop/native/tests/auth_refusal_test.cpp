// What Cognito's replies are read as: the refusal mapping and the authentication result.
#include <gtest/gtest.h>

#include "auth/cognito_call.hpp"

namespace tessaline {
namespace {

using P = SignInProblem;

// The mapping is called directly and has to answer with a problem for every body in the table, so
// even null, a list or a bare string must come back as ServiceFault and not as a JSON type error.
TEST(CognitoRefusal, MapsEveryTypeOfTheTable) {
  struct Case {
    Json body;
    P problem;
  };
  // The inner braces build a one-member object, which is why bodies that are not objects are
  // spelled out with Json(...) or Json::array. In "a#b#UserNotFoundException" a cut at the first
  // "#" would leave "b#UserNotFoundException", an unknown type, so the row holds the cut to the
  // last one. "CodeMismatchException#" leaves an empty name and falls to ServiceFault. "email or
  // PASSWORD" matches both words and fixes that the email check goes first.
  const Case cases[] = {
      {{{"__type", "NotAuthorizedException"}}, P::WrongCredentials},
      {{{"__type", "UserNotFoundException"}}, P::WrongCredentials},
      {{{"__type", "UserNotConfirmedException"}}, P::NotConfirmed},
      {{{"__type", "UsernameExistsException"}}, P::AlreadyRegistered},
      {{{"__type", "AliasExistsException"}}, P::AlreadyRegistered},
      {{{"__type", "InvalidPasswordException"}}, P::WeakPassword},
      {{{"__type", "CodeMismatchException"}}, P::WrongCode},
      {{{"__type", "ExpiredCodeException"}}, P::CodeExpired},
      {{{"__type", "CodeDeliveryFailureException"}}, P::EmailNotSent},
      {{{"__type", "PasswordResetRequiredException"}}, P::ResetRequired},
      {{{"__type", "LimitExceededException"}}, P::TooManyTries},
      {{{"__type", "TooManyRequestsException"}}, P::TooManyTries},
      {{{"__type", "TooManyFailedAttemptsException"}}, P::TooManyTries},
      // Qualified names count by the part after the last "#".
      {{{"__type", "com.amazonaws.cognito#CodeMismatchException"}}, P::WrongCode},
      {{{"__type", "a#b#UserNotFoundException"}}, P::WrongCredentials},
      {{{"__type", "CodeMismatchException#"}}, P::ServiceFault},
      // InvalidParameterException by its message, "message" before "Message", any case.
      {{{"__type", "InvalidParameterException"}, {"message", "Invalid EMAIL format"}}, P::BadEmail},
      {{{"__type", "InvalidParameterException"}, {"Message", "bad email"}}, P::BadEmail},
      {{{"__type", "InvalidParameterException"}, {"message", "Password too short"}},
       P::WeakPassword},
      {{{"__type", "InvalidParameterException"}, {"message", "email or PASSWORD"}}, P::BadEmail},
      {{{"__type", "InvalidParameterException"}, {"message", "Missing ClientId"}}, P::ServiceFault},
      {{{"__type", "InvalidParameterException"}}, P::ServiceFault},
      // A present "message" that is not text is empty; "Message" is not consulted then.
      {{{"__type", "InvalidParameterException"}, {"message", 5}, {"Message", "email"}},
       P::ServiceFault},
      {{{"__type", "InvalidParameterException"}, {"message", nullptr}, {"Message", "email"}},
       P::ServiceFault},
      // Unknown, missing or non-text types, and bodies that are not objects.
      {{{"__type", "ResourceNotFoundException"}}, P::ServiceFault},
      {{{"__type", 7}}, P::ServiceFault},
      {{{"message", "User not authorized"}}, P::ServiceFault},
      {Json(nullptr), P::ServiceFault},
      {Json::array({"NotAuthorizedException"}), P::ServiceFault},
      {Json("NotAuthorizedException"), P::ServiceFault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusalProblem(c.body), c.problem) << c.body.dump();
  }
}

// NotConfirmed has a code of its own, and the problems listed below share one, so for those the
// code alone does not tell which problem occurred.
TEST(CognitoRefusal, ProblemsAreSentWithTheirCodes) {
  EXPECT_EQ(SignInError(P::NotConfirmed).code, "needs_confirmation");
  EXPECT_EQ(SignInError(P::NotConfirmed).message,
            "Confirm your email first. We have sent you a code.");
  // The list is written by hand: a problem added to SignInProblem is not checked here until it is
  // added to it.
  for (P p : {P::Unreachable, P::WrongCredentials, P::AlreadyRegistered, P::WeakPassword,
              P::WrongCode, P::CodeExpired, P::BadEmail, P::EmailNotSent, P::ResetRequired,
              P::TooManyTries, P::SessionEnded, P::ServiceFault}) {
    EXPECT_EQ(SignInError(p).code, "sign_in_failed");
  }
  EXPECT_EQ(
      SignInError(P::ResetRequired).message,
      "Your password needs to be reset. Choose \u201cForgot password\u201d to set a new one.");
}

// The lifetime is ExpiresIn less 120 seconds, never below zero. An unusable value counts as 3600,
// which gives the 3480 seen in several rows.
TEST(AuthenticationResult, TokenLifetimeFromExpiresIn) {
  struct Case {
    Json expiresIn;  // null: member left out
    long long seconds;
  };
  // 3600 gives 3480, 121 gives 1, and 100 would give -20 and is held at 0. A negative number is
  // not held at 0 but treated like a missing one, so -5 gives 3480, as do text and fractions. The
  // last value is the largest unsigned 64-bit number: read as signed it would be -1 and wrongly
  // end at 3480, so it must be capped at ten years, 315360000 seconds, before the 120 come off.
  const Case cases[] = {
      {3600, 3480},
      {100, 0},
      {120, 0},
      {121, 1},
      {0, 0},
      {-5, 3480},
      {nullptr, 3480},
      {"3600", 3480},
      {3600.5, 3480},
      // A wild value is held for a long time, without overflowing the clock.
      {Json(std::uint64_t{18446744073709551615u}), 10LL * 365 * 24 * 3600 - 120},
  };
  for (const Case& c : cases) {
    Json result{{"IdToken", "id"}};
    // Null in the table means the member is absent, so an ExpiresIn that is present but null is
    // not covered by these rows.
    if (!c.expiresIn.is_null()) result["ExpiresIn"] = c.expiresIn;
    AuthenticationResult read = readAuthenticationResult(Json{{"AuthenticationResult", result}});
    EXPECT_EQ(read.lifetime.count(), c.seconds) << c.expiresIn.dump();
    // An odd lifetime must not cost the user the sign-in: the token is still read in every row.
    EXPECT_EQ(read.identityToken, "id");
  }
}

// The refresh token is optional. A value of the wrong type reads as no token, while an IdToken of
// the wrong type refuses the whole reply.
TEST(AuthenticationResult, RefreshTokenOnlyWhenText) {
  auto read = [](Json refresh) {
    Json result{{"IdToken", "id"}, {"RefreshToken", refresh}};
    return readAuthenticationResult(Json{{"AuthenticationResult", result}}).refreshToken;
  };
  EXPECT_EQ(read("r1"), "r1");
  EXPECT_EQ(read(nullptr), std::nullopt);
  EXPECT_EQ(read(5), std::nullopt);
}

// Refusal here means a thrown SignInError. NEW_PASSWORD_REQUIRED is the one challenge in the table
// with a problem of its own; the others end as ServiceFault.
TEST(AuthenticationResult, ChallengesAndMissingTokensAreRefused) {
  struct Case {
    Json reply;
    P problem;
  };
  const Case cases[] = {
      {{{"ChallengeName", "NEW_PASSWORD_REQUIRED"}, {"Session", "s"}}, P::ResetRequired},
      {{{"ChallengeName", "SMS_MFA"}}, P::ServiceFault},
      // A challenge wins over a result that came with it.
      {{{"ChallengeName", "SOFTWARE_TOKEN_MFA"}, {"AuthenticationResult", {{"IdToken", "id"}}}},
       P::ServiceFault},
      {{{"AuthenticationResult", {{"AccessToken", "a"}}}}, P::ServiceFault},
      {{{"AuthenticationResult", {{"IdToken", 5}}}}, P::ServiceFault},
      {{{"AuthenticationResult", "id"}}, P::ServiceFault},
      {Json::object(), P::ServiceFault},
      {Json(nullptr), P::ServiceFault},
  };
  for (const Case& c : cases) {
    try {
      readAuthenticationResult(c.reply);
      // Reached only if the call above returned. The failure is recorded without stopping the
      // loop, whereas an exception of another type would leave the test and skip the remaining
      // rows.
      ADD_FAILURE() << "accepted " << c.reply.dump();
    } catch (const SignInError& e) {
      EXPECT_EQ(e.problem, c.problem) << c.reply.dump();
    }
  }
  // A challenge name that is not text is no challenge.
  EXPECT_EQ(readAuthenticationResult(
                Json{{"ChallengeName", nullptr}, {"AuthenticationResult", {{"IdToken", "id"}}}})
                .identityToken,
            "id");
}

}  // namespace
}  // namespace tessaline
