#pragma once
// Journeys in the real window (development and tests only): a loopback control, guarded by the
// run's token, that runs scripts in the window's page as the person's own clicks and typing
// would, takes pictures of the window, and answers its dialogs through the scripted double.
//   POST /drive/script   body: the body of an async function, run in the page; answers
//                        {"value": its JSON value} or {"error": why it threw}
//   GET  /drive/picture  the web view as it is shown now, as PNG
//   POST /test/dialogs, GET /test/dialogs, GET /test/desktop   as in serve mode
// Prints "http://127.0.0.1:PORT/?token=TOKEN" as the first line on standard output once it
// listens. Start and stop on the main thread; the calls are served on a thread of their own and
// hand their work to the main thread.
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "bridge/serve_mode.hpp"

namespace tessaline {

class ScriptedDialogs;
class RecordedDesktop;

class WindowDriver {
 public:
  // Null (with the reason on standard error) when it cannot listen there.
  static std::unique_ptr<WindowDriver> start(const ServeAddress& address, WebKitWebView* view,
                                             std::shared_ptr<ScriptedDialogs> dialogs,
                                             std::shared_ptr<RecordedDesktop> desktop);
  ~WindowDriver();
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

 private:
  struct Running;
  explicit WindowDriver(std::unique_ptr<Running> running);
  std::unique_ptr<Running> running_;
};

}  // namespace tessaline
