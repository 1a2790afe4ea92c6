// A front of the Cognito stand-in (cognito-local) at /cognito/, for what cognito-local lacks:
// it has no ResendConfirmationCode, so a new code for an unconfirmed user is made as its
// ForgotPassword makes one (a fresh six-digit code, printed in its log, that its ConfirmSignUp
// accepts). Every other operation is passed to cognito-local unchanged and its reply relayed.
// Development and tests only: cognito-local takes unsigned admin calls, which AWS never does.
#include "http/json_io.hpp"
#include "net/http_fetch.hpp"
#include "routes/service_context.hpp"

namespace standin {

namespace {

constexpr const char* kTargetPrefix = "AWSCognitoIdentityProviderService.";
constexpr const char* kContentType = "application/x-amz-json-1.1";
constexpr long kTimeLimitSeconds = 20;

// One operation at cognito-local, its reply as it came.
FetchResult callCognito(const CognitoSettings& cognito, const std::string& operation,
                        const std::string& body) {
  std::string reply;
  FetchResult result =
      httpPostStreamed(cognito.endpoint + "/",
                       {std::string("content-type: ") + kContentType,
                        std::string("x-amz-target: ") + kTargetPrefix + operation},
                       body, kTimeLimitSeconds, [&reply](const std::string& piece) {
                         reply += piece;
                         return reply.size() <= kMaxBodyBytes;
                       });
  result.body = std::move(reply);
  return result;
}

void relay(httplib::Response& res, const FetchResult& result) {
  if (!result.reached) {
    res.status = 502;
    res.set_content(R"({"__type":"ServiceUnavailable","message":"cognito-local did not answer"})",
                    kContentType);
    return;
  }
  res.status = static_cast<int>(result.status);
  res.set_content(result.body, kContentType);
}

void refuse(httplib::Response& res, const char* type, const char* message) {
  res.status = 400;
  res.set_content(nlohmann::json{{"__type", type}, {"message", message}}.dump(), kContentType);
}

// ResendConfirmationCode as Cognito answers it: the user must exist and be unconfirmed.
void resendConfirmationCode(const CognitoSettings& cognito, const std::string& body,
                            httplib::Response& res) {
  const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
  if (!request.is_object() || !request.contains("Username") || !request["Username"].is_string() ||
      !request.contains("ClientId") || !request["ClientId"].is_string()) {
    refuse(res, "InvalidParameterException", "ClientId and Username are required.");
    return;
  }
  const nlohmann::json lookup = {{"UserPoolId", cognito.userPoolId},
                                 {"Username", request["Username"]}};
  const FetchResult user = callCognito(cognito, "AdminGetUser", lookup.dump());
  if (!user.reached || user.status < 200 || user.status >= 300) {
    relay(res, user);
    return;
  }
  const nlohmann::json found = nlohmann::json::parse(user.body, nullptr, false);
  if (found.is_object() && found.value("UserStatus", "") == "CONFIRMED") {
    refuse(res, "InvalidParameterException", "User is already confirmed.");
    return;
  }
  const nlohmann::json again = {{"ClientId", request["ClientId"]},
                                {"Username", request["Username"]}};
  relay(res, callCognito(cognito, "ForgotPassword", again.dump()));
}

}  // namespace

void registerCognitoFrontRoutes(httplib::Server& server, ServiceContext& context) {
  if (!context.options.cognitoFront) return;
  server.Post("/cognito/", [&context](const httplib::Request& req, httplib::Response& res) {
    const CognitoSettings& cognito = context.options.cognito;
    const std::string target = req.get_header_value("x-amz-target");
    if (!target.starts_with(kTargetPrefix)) {
      refuse(res, "UnknownOperationException", "The x-amz-target header names no operation.");
      return;
    }
    const std::string operation = target.substr(std::string(kTargetPrefix).size());
    if (operation == "ResendConfirmationCode") {
      resendConfirmationCode(cognito, req.body, res);
      return;
    }
    relay(res, callCognito(cognito, operation, req.body));
  });
}

}  // namespace standin
