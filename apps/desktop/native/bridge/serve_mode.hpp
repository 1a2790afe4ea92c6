#pragma once
// Headless mode for tests: the same page and commands over loopback HTTP, without a window.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "commands/command_value.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tessaline {

class Dispatcher;
class HostEvents;
class ScriptedDialogs;
class RecordedDesktop;

// How long a request may take to arrive, headers first, before its connection is shut; and how
// many connections are served at once.
inline constexpr std::chrono::seconds kRequestArrivalLimit{10};
inline constexpr std::size_t kMaxServedConnections = 512;

struct ServeAddress {
  std::string host;
  int port = 0;
};

// Parses "127.0.0.1:PORT"; only loopback hosts are accepted, since the vault is behind it.
std::optional<ServeAddress> parseServeAddress(const std::string& text);

// Binds `server` to the address on loopback (port 0: any free port); answers the port, or -1
// after saying on standard error that it cannot listen there.
int bindLoopback(httplib::Server& server, const ServeAddress& address);

// A fresh token for a run's loopback calls, and its check in constant time.
std::string newRunToken();
bool sameRunToken(const std::string& given, const std::string& expected);

// Answers with `value` as JSON and `status`. A streamed value is written in chunks as it arrives;
// one that fails part-way ends the response without its last chunk, so the caller's read fails
// instead of taking a value cut short for a whole one.
void sendJson(httplib::Response& res, int status, CommandValue value);

// POST /test/dialogs queues the dialog double's answers; GET answers what it has shown. GET
// /test/desktop answers the addresses the recorded desktop was asked to open and the text it was
// asked to copy. All only for requests `allowed` passes.
void addDialogScriptRoutes(httplib::Server& server,
                           std::function<bool(const httplib::Request&)> allowed,
                           std::shared_ptr<ScriptedDialogs> dialogs,
                           std::shared_ptr<RecordedDesktop> desktop);

// Serves until the process is stopped; returns a process exit status. The host's `events` reach
// the page by long polling while it serves; `desktop` records what the page asks of the browser
// and the clipboard. Runs the GLib main loop on the calling thread for synchronous commands.
int runServeMode(const ServeAddress& address, HostEvents& events, Dispatcher& dispatcher,
                 std::shared_ptr<ScriptedDialogs> dialogs,
                 std::shared_ptr<RecordedDesktop> desktop);

}  // namespace tessaline
