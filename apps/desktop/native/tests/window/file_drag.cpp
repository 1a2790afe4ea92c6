// Drags a file onto another window as a person does with a file manager, for the journeys under
// Xvfb: a small window of its own offers the file as text/uri-list, and the pointer is moved
// with XTest (the X server's own input, so the real XDND protocol runs between the two
// processes): pressed on the source, moved in steps onto the point given in the target
// window, held there while the target reads the drag, and released.
//   file_drag FILE "WINDOW TITLE" X Y
// X and Y are inside the target window. Once the pointer is over the point it prints the line
// "over" and hovers there until a line arrives on its standard input (or the input closes), so
// the caller checks what the target shows during the drag for as long as it needs; then it
// releases and prints one JSON object: {"dropped": bool, "why": ...}.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Point {
  int x = 0;
  int y = 0;
};

std::string fileUri;
GtkWidget* source = nullptr;
bool dragFailed = false;
bool dragEnded = false;

// The toplevel window with this title, searched below the root.
std::optional<Window> windowTitled(Display* display, Window under, const std::string& title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (!found) found = windowTitled(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

Display* xDisplay() {
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

void moveTo(Point p) {
  XTestFakeMotionEvent(xDisplay(), -1, p.x, p.y, CurrentTime);
  XFlush(xDisplay());
}

void button(bool down) {
  XTestFakeButtonEvent(xDisplay(), 1, down ? True : False, CurrentTime);
  XFlush(xDisplay());
}

// The steps of the drag, one every 30 ms on the main loop, so both sides answer in between. A
// step answers false to be run again on the next tick.
std::vector<std::function<bool()>> steps;
std::size_t nextStep = 0;
bool released = false;  // the caller said to let go

void finish(bool dropped, const std::string& why) {
  static bool finished = false;
  if (finished) return;
  finished = true;
  std::printf("{\"dropped\":%s,\"why\":\"%s\"}\n", dropped ? "true" : "false", why.c_str());
  std::fflush(stdout);
  gtk_main_quit();
}

gboolean runStep(gpointer) {
  if (nextStep < steps.size()) {
    if (steps[nextStep]()) ++nextStep;
    return G_SOURCE_CONTINUE;
  }
  return G_SOURCE_REMOVE;
}

gboolean onInput(GIOChannel*, GIOCondition, gpointer) {
  released = true;
  return G_SOURCE_REMOVE;
}

void plan(Point from, Point to) {
  steps.push_back([from] { return moveTo(from), true; });
  steps.push_back([] { return button(true), true; });
  constexpr int kSteps = 40;
  for (int i = 1; i <= kSteps; ++i) {
    Point p{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
    steps.push_back([p] { return moveTo(p), true; });
  }
  steps.push_back([] {
    std::printf("over\n");
    std::fflush(stdout);
    return true;
  });
  // Hover, moving by a pixel so the target keeps hearing of the drag, while it asks for the
  // drag's data and until the caller lets go (and a little at least).
  for (int i = 0; i < 30; ++i) {
    steps.push_back([to, i, moved = 0]() mutable {
      moveTo(Point{to.x + (moved++ % 2), to.y});
      return i < 29 || released;
    });
  }
  steps.push_back([] { return button(false), true; });
  // Then wait for the source to hear how the drag ended, and a few ticks more.
  steps.push_back([] { return dragEnded; });
  for (int i = 0; i < 5; ++i) steps.push_back([] { return true; });
  steps.push_back([] {
    finish(!dragFailed, dragFailed ? "the target refused the drop" : "");
    return true;
  });
}

void start(const std::string& title, Point inTarget) {
  Display* display = xDisplay();
  std::optional<Window> target = windowTitled(display, DefaultRootWindow(display), title);
  if (!target) return finish(false, "no window titled " + title);
  int rx = 0;
  int ry = 0;
  Window child = 0;
  XTranslateCoordinates(display, *target, DefaultRootWindow(display), inTarget.x, inTarget.y, &rx,
                        &ry, &child);
  GtkAllocation box;
  gtk_widget_get_allocation(source, &box);
  int sx = 0;
  int sy = 0;
  gdk_window_get_origin(gtk_widget_get_window(source), &sx, &sy);
  plan(Point{sx + box.width / 2, sy + box.height / 2}, Point{rx, ry});
  g_timeout_add(30, runStep, nullptr);
}

void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gchar* uris[] = {fileUri.data(), nullptr};
  gtk_selection_data_set_uris(data, uris);
}

gboolean onDragFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
  dragFailed = true;
  return TRUE;  // no animation back to the source
}

void onDragEnd(GtkWidget*, GdkDragContext*, gpointer) {
  dragEnded = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: file_drag FILE \"WINDOW TITLE\" X Y\n");
    return 2;
  }
  gdk_set_allowed_backends("x11");
  gtk_init(nullptr, nullptr);
  char* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
  if (uri == nullptr) return 2;
  fileUri = uri;
  g_free(uri);
  const std::string title = argv[2];
  const Point inTarget{std::atoi(argv[3]), std::atoi(argv[4])};

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Files");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 100);
  // In the screen's far corner, clear of the target window.
  Display* display = xDisplay();
  gtk_window_move(GTK_WINDOW(window), DisplayWidth(display, DefaultScreen(display)) - 180,
                  DisplayHeight(display, DefaultScreen(display)) - 120);
  source = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(source), gtk_label_new("file"));
  gtk_container_add(GTK_CONTAINER(window), source);
  static GtkTargetEntry targets[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(source, "drag-data-get", G_CALLBACK(onDataGet), nullptr);
  g_signal_connect(source, "drag-failed", G_CALLBACK(onDragFailed), nullptr);
  g_signal_connect(source, "drag-end", G_CALLBACK(onDragEnd), nullptr);
  gtk_widget_show_all(window);

  struct Start {
    std::string title;
    Point at;
  };
  auto* begin = new Start{title, inTarget};
  // Once the window is on the screen and placed.
  g_signal_connect(window, "map-event",
                   G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer data) -> gboolean {
                     g_signal_handlers_disconnect_by_data(shown, data);
                     auto* s = static_cast<Start*>(data);
                     start(s->title, s->at);
                     delete s;
                     return FALSE;
                   }),
                   begin);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, nullptr);
  // Only so that a lost drag does not linger: the caller's own test ends first.
  g_timeout_add_seconds(
      300,
      [](gpointer) -> gboolean {
        finish(false, "timed out");
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  return 0;
}
