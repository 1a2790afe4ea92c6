#pragma once
// One Cognito Identity Provider request: a POST of a JSON body with the operation named in the
// "x-amz-target" header, and what is read from the reply. Nothing here holds a lock or keeps
// state; failures are thrown as SignInError and never carry a password or token.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_settings.hpp"
#include "auth/sign_in_problem.hpp"
#include "common/http_client.hpp"
#include "common/json.hpp"

namespace tessaline {

// Sends `operation` with `body` plus the client id, and answers the reply's JSON (null when the
// body is not JSON). Empty client id or no usable endpoint: ServiceFault, without a request.
// No answer (no network, the time limit): Unreachable. 5xx: ServiceFault. Other refusals: as
// mapped by refusalProblem.
Json cognitoCall(const AuthSettings& settings, const HttpClient& http, std::string_view operation,
                 Json body);

// The problem a refusal body stands for, by its `__type` and message.
SignInProblem refusalProblem(const Json& body);

// What an InitiateAuth reply gives: the identity token, how long to hand it out, and a refresh
// token when the reply carries one.
struct AuthenticationResult {
  std::string identityToken;
  std::chrono::seconds lifetime;
  std::optional<std::string> refreshToken;
};

// Reads an InitiateAuth reply; a challenge or a missing identity token throws SignInError.
AuthenticationResult readAuthenticationResult(const Json& reply);

}  // namespace tessaline
