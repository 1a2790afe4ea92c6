#include "window/window.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "bridge/app_origin.hpp"
#include "bridge/recorded_desktop.hpp"
#include "bridge/scripted_dialogs.hpp"
#include "bridge/streamed_replies.hpp"
#include "common/app_config.hpp"
#include "common/host_events.hpp"
#include "window/file_drop.hpp"
#include "window/gtk_desktop.hpp"
#include "window/gtk_dialogs.hpp"
#include "window/web_view.hpp"
#include "window/window_driver.hpp"

namespace tessaline {

int runWindow(std::shared_ptr<Dialogs>& dialogs, std::shared_ptr<Desktop>& desktop,
              HostEvents& events, Dispatcher& dispatcher,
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
    dialogs = scripted;
    desktop = recorded;
  } else {
    dialogs = std::make_shared<GtkDialogs>(GTK_WINDOW(window));
    desktop = std::make_shared<GtkDesktop>();
  }

  // A link the person follows in the page goes where the desktop sends addresses.
  WebKitWebView* view = createAppWebView(
      dispatcher, [opener = desktop](const std::string& uri) { opener->openAddress(uri); });
  deliverHostEvents(view, events);
  acceptDroppedFiles(view, events);
  std::unique_ptr<WindowDriver> driver;
  if (drive) {
    driver = WindowDriver::start(*drive, view, scripted, recorded);
    if (!driver) return 1;
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, kAppStartPage);

  if (startupStep()) {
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
