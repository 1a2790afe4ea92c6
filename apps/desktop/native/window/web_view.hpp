#pragma once
// The web view of the window: the interface served from the tessaline:// scheme with its
// content policy, the command bridge, and the guard that keeps anything else out of it.
//
// The bridge lives in a script world of its own, set up in the top frame only, so no frame
// but the window's own page can reach it: a relay in that world hands calls from the page to
// the host only while the frame shows the interface, and the host checks the window's address
// again before answering. The page sees the bridge as window.webkit.messageHandlers.ipc, as it
// would a handler of its own world. Navigations anywhere but the interface are refused, in the
// window and in every frame, and no second window is ever made; a web or mail address the
// person clicked goes to their browser through the desktop's handler instead.
// Call on the main thread; the view lives as long as the process.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace tessaline {

class Dispatcher;
class HostEvents;

// Hands an address to the desktop's handler (the person's browser or mail program).
using BrowserOpener = std::function<void(const std::string& uri)>;

// A web view set up as above, not yet loading anything.
WebKitWebView* createAppWebView(Dispatcher& dispatcher, BrowserOpener openInBrowser);

// Delivers the host's events to the page as the document event "tessaline-host-event", whose
// detail is the JSON text {name, detail}; only while the view shows the interface.
void deliverHostEvents(WebKitWebView* view, HostEvents& events);

}  // namespace tessaline
