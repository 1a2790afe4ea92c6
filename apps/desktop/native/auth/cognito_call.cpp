/*
 * Turns one sign-in operation into an HTTP POST and its outcome into parsed JSON or a SignInError.
 * cognitoCall checks the settings, sends the request and puts refusals other than 5xx through
 * refusalProblem; a successful InitiateAuth reply then goes to readAuthenticationResult, which
 * takes out the tokens and a shortened lifetime. A reply that is not JSON travels on as null,
 * which both readers answer with ServiceFault.
 */
#include "auth/cognito_call.hpp"

#include <algorithm>
#include <cctype>

#include "base/json_depth.hpp"

namespace tessaline {

namespace {

// Token lifetimes are kept this far below Cognito's own, so a token handed out is still good
// when the service receives it.
constexpr std::chrono::seconds kExpiryMargin{120};
// Used as it stands when ExpiresIn is absent, negative or not an integer; it equals an ExpiresIn
// of 3600 with the margin already taken off.
constexpr std::chrono::seconds kDefaultLifetime{3480};
// Far beyond any real lifetime; keeps a wild ExpiresIn from overflowing the clock.
constexpr std::int64_t kLongestLifetimeSeconds = std::int64_t{10} * 365 * 24 * 3600;

std::string lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for the negative values that
  // non-ASCII bytes have where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string refusalMessage(const Json& body) {
  if (!body.is_object()) return "";
  auto it = body.find("message");
  if (it == body.end()) it = body.find("Message");
  if (it == body.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

}  // namespace

SignInProblem refusalProblem(const Json& body) {
  std::string type;
  if (body.is_object()) {
    auto it = body.find("__type");
    if (it != body.end() && it->is_string()) type = it->get<std::string>();
  }
  // Keeps what follows the last "#", so "prefix#CodeMismatchException" compares as
  // "CodeMismatchException"; a type without one stays whole.
  if (auto hash = type.rfind('#'); hash != std::string::npos) type = type.substr(hash + 1);

  using P = SignInProblem;
  // The token refresh in sign_in_client.cpp relies on this mapping: it turns WrongCredentials into
  // SessionEnded, which ends the stored session.
  if (type == "NotAuthorizedException" || type == "UserNotFoundException") {
    return P::WrongCredentials;
  }
  if (type == "UserNotConfirmedException") return P::NotConfirmed;
  if (type == "UsernameExistsException" || type == "AliasExistsException") {
    return P::AlreadyRegistered;
  }
  if (type == "InvalidPasswordException") return P::WeakPassword;
  if (type == "CodeMismatchException") return P::WrongCode;
  if (type == "ExpiredCodeException") return P::CodeExpired;
  if (type == "InvalidParameterException") {
    const std::string message = lower(refusalMessage(body));
    // Email is looked for first, so a message naming both email and password gives BadEmail.
    if (message.find("email") != std::string::npos) return P::BadEmail;
    if (message.find("password") != std::string::npos) return P::WeakPassword;
    return P::ServiceFault;
  }
  if (type == "CodeDeliveryFailureException") return P::EmailNotSent;
  if (type == "PasswordResetRequiredException") return P::ResetRequired;
  if (type == "LimitExceededException" || type == "TooManyRequestsException" ||
      type == "TooManyFailedAttemptsException") {
    return P::TooManyTries;
  }
  return P::ServiceFault;
}

Json cognitoCall(const AuthSettings& settings, const HttpClient& http, std::string_view operation,
                 Json body) {
  const std::optional<std::string> endpoint = cognitoEndpoint(settings);
  if (settings.clientId.empty() || !endpoint) throw SignInError(SignInProblem::ServiceFault);

  Json request = Json::object();
  request["ClientId"] = settings.clientId;
  // Runs after ClientId is set, so a body entry of that name would replace the one from the
  // settings.
  for (auto& [name, value] : body.items()) request[name] = std::move(value);

  HttpRequest post;
  post.method = "POST";
  post.url = *endpoint;
  post.headers = {{"content-type", "application/x-amz-json-1.1"},
                  {"x-amz-target", "AWSCognitoIdentityProviderService." + std::string(operation)}};
  // Text that is not UTF-8 is sent with replacement characters rather than failing here.
  post.body = request.dump(-1, ' ', false, Json::error_handler_t::replace);

  HttpResponse response;
  try {
    response = http.send(post);
  } catch (const HttpTransportError&) {
    throw SignInError(SignInProblem::Unreachable);
  }
  Json reply = base::parseJson<Json>(response.body).value;
  if (reply.is_discarded()) reply = nullptr;
  // Success is judged by status alone: a 2xx with an unparsable body returns null rather than
  // throwing.
  if (response.status >= 200 && response.status <= 299) return reply;
  if (response.status >= 500 && response.status <= 599) {
    throw SignInError(SignInProblem::ServiceFault);
  }
  throw SignInError(refusalProblem(reply));
}

AuthenticationResult readAuthenticationResult(const Json& reply) {
  if (reply.is_object()) {
    // Tested before the tokens, so a reply that names a challenge fails even if it also carries a
    // result.
    auto challenge = reply.find("ChallengeName");
    if (challenge != reply.end() && challenge->is_string()) {
      throw SignInError(challenge->get<std::string>() == "NEW_PASSWORD_REQUIRED"
                            ? SignInProblem::ResetRequired
                            : SignInProblem::ServiceFault);
    }
  }
  const Json* result = nullptr;
  if (reply.is_object()) {
    auto it = reply.find("AuthenticationResult");
    if (it != reply.end() && it->is_object()) result = &*it;
  }
  if (result == nullptr) throw SignInError(SignInProblem::ServiceFault);
  auto idToken = result->find("IdToken");
  if (idToken == result->end() || !idToken->is_string()) {
    throw SignInError(SignInProblem::ServiceFault);
  }

  AuthenticationResult out{idToken->get<std::string>(), kDefaultLifetime, std::nullopt};
  auto expiresIn = result->find("ExpiresIn");
  if (expiresIn != result->end()) {
    std::optional<std::int64_t> seconds;
    // The cap is applied while the value is still unsigned; one beyond the int64 range could turn
    // negative in the cast.
    if (expiresIn->is_number_unsigned()) {
      seconds = static_cast<std::int64_t>(
          std::min<std::uint64_t>(expiresIn->get<std::uint64_t>(), kLongestLifetimeSeconds));
    } else if (expiresIn->is_number_integer() && expiresIn->get<std::int64_t>() >= 0) {
      seconds = std::min(expiresIn->get<std::int64_t>(), kLongestLifetimeSeconds);
    }
    if (seconds) {
      // An ExpiresIn of 3600 gives 3480 seconds; 60 would give -60 and is raised to 0, so the
      // token counts as expired at once and the next request refreshes.
      out.lifetime =
          std::max(std::chrono::seconds(*seconds) - kExpiryMargin, std::chrono::seconds(0));
    }
  }
  // Left empty when the reply has none, which hold() in sign_in_client.cpp takes as a sign to keep
  // the refresh token it already has.
  auto refresh = result->find("RefreshToken");
  if (refresh != result->end() && refresh->is_string())
    out.refreshToken = refresh->get<std::string>();
  return out;
}

}  // namespace tessaline
