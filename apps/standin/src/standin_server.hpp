#pragma once
// The stand-in service's HTTP server.

#include <httplib.h>

#include <memory>
#include <thread>

#include "routes/service_context.hpp"
#include "service_options.hpp"

namespace standin {

// The stand-in service: every call of the makers' service on one loopback HTTP server.
class StandinServer {
 public:
  // Throws std::runtime_error when the account file or search results cannot be read.
  explicit StandinServer(StandinOptions options, TokenVerifier::JwksFetcher fetcher = {});
  ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  // Binds the listening socket; returns the port, or -1 when it cannot be bound.
  int bind();
  // Serves until stop(); call after bind().
  void serve();
  // Serves on a thread of its own; returns once connections are accepted.
  void start();
  // Stops accepting, lets running answers end, and joins the serving thread.
  void stop();
  // Asks everything to stop without waiting: serve() returns once running answers ended.
  void requestStop();

  int port() const { return port_; }
  ServiceContext& context() { return context_; }

 private:
  void configure();

  ServiceContext context_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

}  // namespace standin
