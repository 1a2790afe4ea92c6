#pragma once
// How the window's web view spends memory, chosen on purpose instead of the web engine's
// defaults, which suit a browser with many tabs and a GPU rather than one local page.
//
// - Rendering: no hardware acceleration. Accelerated compositing costs the web process about
//   80 MB (measured under Xvfb with Mesa's software rasteriser); the interface is text and a
//   few icons, which the web process paints on the CPU.
// - Caching: the document-viewer model. The page's files come from inside the program, so a
//   browser's memory and disk caches of other sites would hold nothing useful.
// - Memory pressure: the web and network processes start releasing caches well before they
//   grow large, and are never killed for their size (that would lose what is on the screen).
//
// Main thread only (GTK).
#include <webkit2/webkit2.h>

namespace tessaline {

// A web context with the memory settings above; call before any web view exists.
WebKitWebContext* newWebContext();

// Applies the view's own settings (rendering, page cache).
void applyWebViewMemorySettings(WebKitWebView* view);

}  // namespace tessaline
