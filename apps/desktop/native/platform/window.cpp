#include "platform/window.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app_config.hpp"
#include "app_origin.hpp"
#include "app_state.hpp"
#include "platform/file_drop.hpp"
#include "platform/gtk_desktop.hpp"
#include "platform/gtk_dialogs.hpp"
#include "platform/scripted_dialogs.hpp"
#include "platform/streamed_replies.hpp"
#include "platform/web_view.hpp"
#include "platform/window_driver.hpp"
#include "startup.hpp"

namespace tessaline {

int runWindow(AppState& state, Dispatcher& dispatcher,
              const std::function<std::optional<std::string>()>& startupStep,
              const std::optional<ServeAddress>& drive) {
  // The icons embedded in the program, so the window shows them wherever it was unpacked.
  GList* icons = nullptr;
  for (const char* size : {"32x32", "128x128", "256x256"}) {
    const std::string path = std::string("/ai/tessaline/icons/") + size + ".png";
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path.c_str(), nullptr)) {
      icons = g_list_append(icons, icon);
    }
  }
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(kProductName).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  GdkGeometry geometry{};
  geometry.min_width = kWindowMinWidth;
  geometry.min_height = kWindowMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  auto scripted = drive ? std::make_shared<ScriptedDialogs>() : nullptr;
  // A driven window opens no browser and leaves the clipboard alone: it records, for the journey.
  auto recorded = drive ? std::make_shared<RecordedDesktop>() : nullptr;
  if (scripted) {
    state.dialogs = scripted;
    state.desktop = recorded;
  } else {
    state.dialogs = std::make_shared<GtkDialogs>(GTK_WINDOW(window));
    state.desktop = std::make_shared<GtkDesktop>();
  }

  // A link the person follows in the page goes where the desktop sends addresses.
  WebKitWebView* view = createAppWebView(
      dispatcher, [desktop = state.desktop](const std::string& uri) { desktop->openAddress(uri); });
  deliverHostEvents(view, state.events);
  acceptDroppedFiles(view, state.events);
  std::unique_ptr<WindowDriver> driver;
  if (drive) {
    driver = WindowDriver::start(*drive, view, scripted, recorded);
    if (!driver) return 1;
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, kAppStartPage);

  if (auto failure = startupStep()) {
    reportStartupFailure(*failure);
    gtk_widget_destroy(window);
    return 1;
  }
  gtk_main();
  // A result still being written to the page reads through the engine's slot, which ends with
  // the app's state.
  StreamedReplies::finishWriting();
  return 0;
}

}  // namespace tessaline
