/*
 * Builds one shared context holding the account store, token verifier, answer model and search,
 * then installs the handlers and routes that work on it. A caller binds first, which fixes the
 * port, and then either serves on its own thread or starts a background one. Preflight requests
 * are answered before routing; other replies get their CORS headers from the hooks, and errors
 * without a body get a JSON one. Shutting down touches the server, the running jobs and the test
 * controls together.
 */
#include "standin_server.hpp"

#include <sys/socket.h>

#include <chrono>

#include "answer/offline_answerer.hpp"
#include "answer/upstream_answerer.hpp"
#include "http/cors.hpp"
#include "http/json_io.hpp"
#include "providers/provider_routes.hpp"

namespace standin {

namespace {

// Statuses without a case fall back by range: 422 gives "invalid_request", 503 gives
// "internal_error".
const char* errorCodeFor(int status) {
  switch (status) {
    case 400:
      return "invalid_request";
    case 401:
      return "unauthorized";
    case 404:
      return "not_found";
    case 405:
      return "method_not_allowed";
    case 413:
      return "payload_too_large";
    case 414:
      return "uri_too_long";
    default:
      return status < 500 ? "invalid_request" : "internal_error";
  }
}

// The size in the 413 sentence is plain text, so it has to be changed together with kMaxBodyBytes.
const char* errorMessageFor(int status) {
  switch (status) {
    case 404:
      return "There is no such call on this service.";
    case 413:
      return "The request is too large: a JSON body may be up to 1 MiB.";
    default:
      return status < 500 ? "The request could not be understood."
                          : "Something went wrong on the service.";
  }
}

}  // namespace

StandinServer::StandinServer(StandinOptions options, TokenVerifier::JwksFetcher fetcher) {
  context_.options = std::move(options);
  // Refers to the context's copy, because the parameter has just been moved from.
  const StandinOptions& opts = context_.options;
  context_.store =
      std::make_unique<AccountStore>(opts.freeCreditMicros, opts.defaultPlan, opts.dataFile);
  context_.verifier = std::make_unique<TokenVerifier>(opts.cognito, std::move(fetcher));
  // Upstream settings choose the model; without them the offline one answers, paced by
  // answerPaceMs.
  if (opts.upstream) {
    context_.model = std::make_unique<UpstreamAnswerer>(*opts.upstream);
  } else {
    context_.model =
        std::make_unique<OfflineAnswerer>(std::chrono::milliseconds(opts.answerPaceMs));
  }
  context_.search = std::make_unique<SearchService>(opts.searchResults);
  // Comes last, so that the routes are registered on a context that is already filled.
  configure();
}

// Destroying a std::thread that is still joinable ends the program, so the serving thread is
// joined here.
StandinServer::~StandinServer() {
  stop();
}

void StandinServer::configure() {
  const std::size_t threads = context_.options.threads;
  // The library owns and deletes the pool. A connection holds its thread while it is open, so this
  // number also limits how many are served at once.
  server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_.set_payload_max_length(kMaxBodyBytes);

  server_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
    answerPreflight(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  server_.set_post_routing_handler(
      [](const httplib::Request& req, httplib::Response& res) { addCorsHeaders(req, res); });
  // Replies the routes did not write themselves (unknown paths, oversized bodies) still carry
  // the error body.
  server_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        addCorsHeaders(req, res);
        // A route that wrote its own error keeps it; only an empty body, such as that of an
        // unknown path, is filled in from the status.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        replyError(res, res.status, errorCodeFor(res.status), errorMessageFor(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        addCorsHeaders(req, res);
        replyError(res, 500, "internal_error", "Something went wrong on the service.");
      });

  registerAccountRoutes(server_, context_);
  registerInstallationRoutes(server_, context_);
  registerCatalogueRoutes(server_, context_);
  registerCompletionRoutes(server_, context_);
  registerExpertiseRoutes(server_, context_);
  registerTestControlRoutes(server_, context_);
  registerProviderRoutes(server_, context_);
  registerCognitoFrontRoutes(server_, context_);
  // The update feed and its archives, as files from a folder (the feed is
  // /updates/latest.json).
  if (context_.options.updatesFolder) {
    server_.set_mount_point("/updates", context_.options.updatesFolder->string());
  }
}

int StandinServer::bind() {
  // The library listens with a backlog of 5; many clients connecting at once (a burst of
  // streams) would wait for SYN retries. Listening again on the same socket raises it.
  int listening = -1;
  // Streamed answers go out in small writes that must not wait on each other's acknowledgement.
  server_.set_tcp_nodelay(true);
  // Runs inside the bind calls below, which is how the socket's descriptor reaches `listening`. It
  // replaces the library's default options, so address reuse is set here.
  server_.set_socket_options([&listening](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = sock;
  });
  // Port 0 asks the system for a free port, so callers must use the returned number.
  if (context_.options.port == 0) {
    port_ = server_.bind_to_any_port(context_.options.host);
  } else {
    port_ = server_.bind_to_port(context_.options.host, context_.options.port)
                ? context_.options.port
                : -1;
  }
  if (port_ > 0 && listening >= 0) ::listen(listening, 1024);
  return port_;
}

void StandinServer::serve() {
  server_.listen_after_bind();
}

void StandinServer::start() {
  // Needs a successful bind() first. The loop after it waits until the new thread is really
  // accepting.
  thread_ = std::thread([this] { serve(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StandinServer::requestStop() {
  context_.jobs.requestStop();
  context_.controls.wakeAll();
  server_.stop();
}

void StandinServer::stop() {
  server_.stop();
  context_.jobs.stop();
  context_.controls.wakeAll();
  // Not joinable when serve() was called directly or an earlier stop() has joined already, so
  // calling again from the destructor does no harm.
  if (thread_.joinable()) thread_.join();
}

}  // namespace standin
