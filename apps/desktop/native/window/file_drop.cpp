#include "window/file_drop.hpp"

#include <string>

#include "bridge/app_origin.hpp"
#include "bridge/dropped_file.hpp"
#include "common/host_events.hpp"

namespace tessaline {

namespace {

struct DropWatch {
  WebKitWebView* view = nullptr;
  HostEvents* events = nullptr;
  // The drag whose uri-list arrived last, held until it is dropped or another drag comes.
  GdkDragContext* context = nullptr;
  std::string uriList;
  // Whether the page was told a file is over the window.
  bool over = false;

  void forget() {
    if (context != nullptr) g_object_unref(context);
    context = nullptr;
    uriList.clear();
  }
};

bool showsInterface(WebKitWebView* view) {
  const char* showing = webkit_web_view_get_uri(view);
  return showing != nullptr && isAppUri(showing);
}

// The page hears of a drag or a drop only while it is the interface.
void dropUriList(WebKitWebView* view, HostEvents& events, const std::string& uriList) {
  if (!showsInterface(view)) return;
  const DroppedFile dropped = droppedFile(uriList);
  if (dropped.items > 0) events.emit(kDroppedFileEvent, droppedFileEvent(dropped));
}

void tellOver(DropWatch& watch, bool over) {
  if (watch.over == over) return;
  watch.over = over;
  if (showsInterface(watch.view)) watch.events->emit(kFileOverEvent, Json{{"over", over}});
}

// Runs before WebKit's own handler, which still gets the data for the page.
void onDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                    guint, gpointer user) {
  auto* watch = static_cast<DropWatch*>(user);
  gchar* target = gdk_atom_name(gtk_selection_data_get_target(data));
  const bool uriList = g_strcmp0(target, "text/uri-list") == 0;
  g_free(target);
  if (!uriList) return;
  watch->forget();
  const guchar* bytes = gtk_selection_data_get_data(data);
  const gint length = gtk_selection_data_get_length(data);
  if (bytes == nullptr || length <= 0) return;
  watch->context = GDK_DRAG_CONTEXT(g_object_ref(context));
  watch->uriList.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  if (droppedFile(watch->uriList).items > 0) tellOver(*watch, true);
}

// The drag left the window, or is about to be dropped (GTK says so just before the drop).
void onLeave(GtkWidget*, GdkDragContext*, guint, gpointer user) {
  tellOver(*static_cast<DropWatch*>(user), false);
}

// A real drop (not a hover): hands the page the file, then lets WebKit finish the drop.
gboolean onDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer user) {
  auto* watch = static_cast<DropWatch*>(user);
  if (watch->context == context) dropUriList(watch->view, *watch->events, watch->uriList);
  watch->forget();
  return FALSE;
}

}  // namespace

void acceptDroppedFiles(WebKitWebView* view, HostEvents& events) {
  auto* watch = new DropWatch{view, &events};  // lives as the view
  g_signal_connect(view, "drag-data-received", G_CALLBACK(onDataReceived), watch);
  g_signal_connect(view, "drag-drop", G_CALLBACK(onDrop), watch);
  g_signal_connect(view, "drag-leave", G_CALLBACK(onLeave), watch);
}

}  // namespace tessaline
