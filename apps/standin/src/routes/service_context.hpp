#pragma once
// The state every route shares, and the functions that register the routes.

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "answer/answer_model.hpp"
#include "answer/job_runner.hpp"
#include "answer/test_controls.hpp"
#include "auth/token_verifier.hpp"
#include "search/search_service.hpp"
#include "service_options.hpp"
#include "store/account_store.hpp"

namespace standin {

// What every route shares: the options, the accounts, the sign-in check, the answering model
// and the running answers.
struct ServiceContext {
  StandinOptions options;
  std::unique_ptr<AccountStore> store;
  std::unique_ptr<TokenVerifier> verifier;
  std::unique_ptr<AnswerModel> model;
  std::unique_ptr<SearchService> search;
  TestControls controls;
  JobRunner jobs;

  // The identity of the request's bearer token; throws ApiError 401 when there is none.
  Identity authenticate(const httplib::Request& req);
  // The identity when a token is sent, none when the request carries no authorization header;
  // a token that is sent must still be valid.
  std::optional<Identity> authenticateOptional(const httplib::Request& req);

  // The caller's account, created on first sight.
  Account accountOf(const Identity& identity);
  // Refuses with 403 "consent_required" until the current legal documents are accepted.
  Account consentedAccountOf(const Identity& identity);
};

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Wraps a handler so an ApiError becomes the error body with its status, and anything else a
// 500 with the error body.
httplib::Server::Handler guarded(RouteHandler handler);

// One registration function per concept; each adds its calls to the server.
void registerAccountRoutes(httplib::Server& server, ServiceContext& context);
void registerInstallationRoutes(httplib::Server& server, ServiceContext& context);
void registerCatalogueRoutes(httplib::Server& server, ServiceContext& context);
void registerCompletionRoutes(httplib::Server& server, ServiceContext& context);
void registerExpertiseRoutes(httplib::Server& server, ServiceContext& context);
void registerTestControlRoutes(httplib::Server& server, ServiceContext& context);
// Only with --cognito-front: /cognito/, cognito-local with what it lacks answered.
void registerCognitoFrontRoutes(httplib::Server& server, ServiceContext& context);

}  // namespace standin
