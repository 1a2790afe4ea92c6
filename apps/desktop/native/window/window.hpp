#pragma once
// The one window: GTK 3 with WebKitGTK, the page served from the tessaline:// scheme,
// and the command bridge on WebKit's script-message-with-reply handler.
#include <functional>
#include <optional>
#include <string>

#include "bridge/serve_mode.hpp"

namespace tessaline {

struct AppState;
class Dispatcher;

// Shows the window, then runs `startupStep` (nullopt on success, or the failure text, which
// ends the process); then runs the event loop until the window is closed. Returns an exit status.
// With `drive` (development and tests only), the window is driven by a journey from that
// loopback address and its dialogs are answered by the scripted double (platform/window_driver).
int runWindow(AppState& state, Dispatcher& dispatcher,
              const std::function<std::optional<std::string>()>& startupStep,
              const std::optional<ServeAddress>& drive = std::nullopt);

}  // namespace tessaline
