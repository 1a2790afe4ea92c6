#pragma once
// Files dropped onto the window, handed to the page by their path. The web view gives a page a
// dropped file's name and bytes but never its path, and the engine reads files by path, so the
// host takes the drop's text/uri-list itself and sends the page the event "document.dropped"
// (dropped_file.hpp): {path, name, items}. The page decides whether it takes the file; the drop
// still reaches the page as usual, which must refuse WebKit's own handling of it (the guard of
// the web view would refuse the navigation to the file in any case).
//
// WebKit asks for a drag's data while it merely hovers, not again when it is dropped, so the
// list is kept as it arrives and used only once the drag-drop signal says a real drop happened.
// While a drag holding a file is over the window the page hears "document.dragging" {over:
// true}, and {over: false} once it leaves or is dropped: the page's own drag events cannot tell,
// since one that ends on an element the page has just replaced never reaches the document.
// Only while the view shows the interface. Call on the main thread; lives as long as the view.
#include <webkit2/webkit2.h>

namespace tessaline {

class HostEvents;

void acceptDroppedFiles(WebKitWebView* view, HostEvents& events);

}  // namespace tessaline
