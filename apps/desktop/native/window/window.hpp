#pragma once
// The one window: GTK 3 with WebKitGTK, the page served from the tessaline:// scheme,
// and the command bridge on WebKit's script-message-with-reply handler.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/serve_mode.hpp"

namespace tessaline {

class Desktop;
class Dialogs;
class Dispatcher;
class HostEvents;

// Shows the window, puts its dialogs in `dialogs` and its browser and clipboard in `desktop`,
// hands the page the host's `events`, then
// runs `startupStep` (nullopt on success, or the failure text, which ends the process once the
// step has reported it); then runs the event loop until the window is closed. Returns an exit
// status. With `drive` (development and tests only), the window is driven by a journey from that
// loopback address, its dialogs are answered by the scripted double and its desktop requests are
// recorded (window/window_driver).
int runWindow(std::shared_ptr<Dialogs>& dialogs, std::shared_ptr<Desktop>& desktop,
              HostEvents& events, Dispatcher& dispatcher,
              const std::function<std::optional<std::string>()>& startupStep,
              const std::optional<ServeAddress>& drive = std::nullopt);

}  // namespace tessaline
