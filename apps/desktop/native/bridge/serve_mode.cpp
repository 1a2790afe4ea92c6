#include "bridge/serve_mode.hpp"

#include <glib.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "base/hex.hpp"
#include "base/json_depth.hpp"
#include "base/memory_release.hpp"
#include "bridge/call_pieces.hpp"
#include "bridge/content_policy.hpp"
#include "bridge/recorded_desktop.hpp"
#include "bridge/request_deadline.hpp"
#include "bridge/resources.hpp"
#include "bridge/scripted_dialogs.hpp"
#include "commands/dispatcher.hpp"
#include "common/host_events.hpp"
#include "system/main_thread.hpp"

namespace tessaline {

namespace {

// The host's events waiting for the page's next poll of /events. Bounded, so a page that is not
// polling costs nothing: events are only ever shown as they happen.
class EventQueue {
 public:
  void push(Json event) {
    {
      std::lock_guard lock(mutex_);
      if (events_.size() >= kKept) events_.pop_front();
      events_.push_back(std::move(event));
    }
    ready_.notify_all();
  }

  // Everything waiting, after waiting up to `limit` for something to arrive.
  Json take(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, limit, [&] { return !events_.empty() || closed_; });
    Json out = Json::array();
    for (Json& event : events_) out.push_back(std::move(event));
    events_.clear();
    return out;
  }

  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  static constexpr std::size_t kKept = 64;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Json> events_;
  bool closed_ = false;
};

}  // namespace

void sendJson(httplib::Response& res, int status, CommandValue value) {
  res.status = status;
  if (!value.isStreamed()) {
    // Moved in rather than copied: a large value's text is not held twice.
    res.body = std::move(value).text();
    res.set_header("Content-Type", "application/json");
    return;
  }
  // Written as it arrives. A stream that fails part-way ends the response without its last
  // chunk, so the page's call fails rather than reading a value cut short.
  auto streamed = std::make_shared<CommandValue>(std::move(value));
  res.set_chunked_content_provider(
      "application/json",
      [streamed](std::size_t, httplib::DataSink& sink) {
        try {
          std::move(*streamed).writeTo([&sink](std::string_view piece) {
            return piece.empty() || sink.write(piece.data(), piece.size());
          });
        } catch (...) {
          return false;
        }
        sink.done();
        return true;
      },
      [streamed](bool) {
        // A stream never run still lets go of the engine: dropping it reads its reply through.
        *streamed = CommandValue(Json());
        base::releaseFreeMemory();
      });
}

int bindLoopback(httplib::Server& server, const ServeAddress& address) {
  int port = address.port == 0
                 ? server.bind_to_any_port("127.0.0.1")
                 : (server.bind_to_port("127.0.0.1", address.port) ? address.port : -1);
  if (port <= 0) {
    std::cerr << "Tessaline failed to start: cannot listen on " << address.host << ":"
              << address.port << std::endl;
    return -1;
  }
  return port;
}

std::string newRunToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random source");
  return base::lowercaseHex(bytes);
}

bool sameRunToken(const std::string& given, const std::string& expected) {
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

void addDialogScriptRoutes(httplib::Server& server,
                           std::function<bool(const httplib::Request&)> allowed,
                           std::shared_ptr<ScriptedDialogs> dialogs,
                           std::shared_ptr<RecordedDesktop> desktop) {
  server.Get("/test/desktop",
             [allowed, desktop](const httplib::Request& req, httplib::Response& res) {
               if (!allowed(req)) return sendJson(res, 403, Json("this call is not allowed"));
               sendJson(res, 200, desktop->recorded());
             });
  server.Post("/test/dialogs",
              [allowed, dialogs](const httplib::Request& req, httplib::Response& res) {
                if (!allowed(req)) return sendJson(res, 403, Json("this call is not allowed"));
                Json answers = base::parseJson<Json>(req.body).value;
                if (!answers.is_array())
                  return sendJson(res, 400, Json("expected a list of answers"));
                dialogs->script(answers);
                sendJson(res, 200, Json(nullptr));
              });
  server.Get("/test/dialogs",
             [allowed, dialogs](const httplib::Request& req, httplib::Response& res) {
               if (!allowed(req)) return sendJson(res, 403, Json("this call is not allowed"));
               sendJson(res, 200, dialogs->shown());
             });
}

std::optional<ServeAddress> parseServeAddress(const std::string& text) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  ServeAddress a{text.substr(0, colon), 0};
  if (a.host != "127.0.0.1" && a.host != "localhost") return std::nullopt;
  try {
    size_t used = 0;
    std::string port = text.substr(colon + 1);
    a.port = std::stoi(port, &used);
    if (used != port.size() || a.port < 0 || a.port > 65535) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  return a;
}

int runServeMode(const ServeAddress& address, HostEvents& hostEvents, Dispatcher& dispatcher,
                 std::shared_ptr<ScriptedDialogs> dialogs,
                 std::shared_ptr<RecordedDesktop> desktop) {
  httplib::Server server;
  const std::string token = newRunToken();
  const std::string csp = contentSecurityPolicy();
  server.set_payload_max_length(kMaxCallBytes);
  // A streamed reply goes out in small writes: without this, each waits on the previous one's
  // acknowledgement (tens of milliseconds), which the window's own bridge never does.
  server.set_tcp_nodelay(true);
  int port = bindLoopback(server, address);
  if (port <= 0) return 1;
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);

  // Half-sent requests hold only their own connection, and none for long: each connection is
  // served on its own thread, serves one request, and is shut when its request has not arrived
  // in time.
  server.new_task_queue = [] { return newConnectionThreads(kMaxServedConnections); };
  server.set_keep_alive_max_count(1);
  RequestDeadline deadline(port, kRequestArrivalLimit);
  // Only requests addressed to this server by its own loopback names: a page of another site
  // that points its own name at 127.0.0.1 is refused.
  const std::set<std::string> ownHosts = {"127.0.0.1:" + std::to_string(port),
                                          "localhost:" + std::to_string(port)};
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    deadline.arrived(req.remote_port);
    if (ownHosts.contains(req.get_header_value("Host"))) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    sendJson(res, 421, Json("this call is not allowed"));
    return httplib::Server::HandlerResponse::Handled;
  });

  // A call is served only with the run's token, and only from the page's own origin or from
  // a harness that sends no Origin at all.
  auto allowed = [&](const httplib::Request& req) {
    if (!sameRunToken(req.get_header_value("x-tessaline-token"), token)) return false;
    if (req.has_header("Origin") && req.get_header_value("Origin") != origin) return false;
    return true;
  };

  server.Options(R"(/.*)",
                 [](const httplib::Request&, httplib::Response& res) { res.status = 403; });

  server.Post(R"(/ipc/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
    if (!allowed(req)) return sendJson(res, 403, Json("this call is not allowed"));
    Json args = Json::object();
    if (!req.body.empty()) {
      // An argument nested too deeply is marked here and refused as that argument when read.
      auto parsed = base::parseJson<Json>(req.body, {.markAtDepth = 1});
      if (!parsed.ok()) return sendJson(res, 400, Json("the call's arguments are not JSON"));
      args = std::move(parsed.value);
    }
    auto promise = std::make_shared<std::promise<std::pair<bool, CommandValue>>>();
    auto future = promise->get_future();
    auto once = std::make_shared<std::once_flag>();
    Reply reply = [promise, once](bool ok, CommandValue value) {
      std::call_once(*once, [&] { promise->set_value({ok, std::move(value)}); });
    };
    std::string name = req.matches[1];
    onMainThread([&dispatcher, name, args = std::move(args), reply]() mutable {
      dispatcher.dispatch(name, std::move(args), reply);
    });
    auto [ok, value] = future.get();
    sendJson(res, ok ? 200 : 400, std::move(value));
    // The call's arguments, its reply and the command's work are freed by now: after a large
    // call, give that memory back rather than keep every worker thread's heap at its largest.
    if (req.body.size() + res.body.size() >= base::kLargeCallBytes) base::releaseFreeMemory();
  });

  // The host's events, by long polling: the reply waits up to ten seconds for the first one.
  auto events = std::make_shared<EventQueue>();
  hostEvents.setDeliver([events](const std::string& name, const Json& detail) {
    events->push(Json{{"name", name}, {"detail", detail}});
  });
  server.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
    if (!allowed(req)) return sendJson(res, 403, Json("this call is not allowed"));
    sendJson(res, 200, events->take(std::chrono::seconds(10)));
  });

  // The scripted dialog double: a test queues answers and reads what was shown.
  addDialogScriptRoutes(server, allowed, dialogs, desktop);

  // Last: the page and its files.
  server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    auto file = interfaceFile(req.path);
    if (!file) {
      res.status = 404;
      return;
    }
    res.set_header("Content-Security-Policy", csp);
    res.set_header("Cache-Control", "no-store");
    res.set_content(file->bytes, file->mimeType);
  });

  std::cout << origin << "/index.html?token=" << token << std::endl;

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::thread http([&] {
    server.listen_after_bind();
    g_main_loop_quit(loop);
  });
  g_main_loop_run(loop);
  hostEvents.setDeliver(nullptr);
  events->close();
  server.stop();
  http.join();
  g_main_loop_unref(loop);
  return 0;
}

}  // namespace tessaline
