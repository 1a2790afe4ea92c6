// Drives the window's real web view under a display, acting as page content would, and prints
// what it could and could not do as one JSON object for the journeys to judge. Exits 1 when a
// step does not finish in time.
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "bridge/app_origin.hpp"
#include "commands/dispatcher.hpp"
#include "commands/registry.hpp"
#include "common/json.hpp"
#include "common/worker_pool.hpp"
#include "window/web_view.hpp"

using namespace tessaline;

namespace {

// Callbacks handed to GLib and WebKit as plain function pointers can capture nothing, so the steps
// share this one object. `opened` fills from the callback given to createAppWebView in main.
struct Probe {
  WebKitWebView* view = nullptr;
  Json report = Json::object();
  std::vector<std::string> opened;
  bool started = false;
};

Probe probe;
AppState* probeState = nullptr;

// The timer carries only a raw pointer, so the closure moves to the heap. It runs once and is
// deleted; G_SOURCE_REMOVE then ends the timer, which would otherwise call a freed closure.
void after(unsigned ms, std::function<void()> then) {
  auto* work = new std::function<void()>(std::move(then));
  g_timeout_add(
      ms,
      [](gpointer data) -> gboolean {
        auto* fn = static_cast<std::function<void()>*>(data);
        (*fn)();
        delete fn;
        return G_SOURCE_REMOVE;
      },
      work);
}

// Runs `body` as an async function in the page's own world; `then` gets its JSON value, or
// {"error": message} when it threw or the page went away under it.
void inPage(const std::string& body, std::function<void(Json)> then) {
  auto* done = new std::function<void(Json)>(std::move(then));
  webkit_web_view_call_async_javascript_function(
      probe.view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* fn = static_cast<std::function<void(Json)>*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        Json out;
        if (value == nullptr) {
          out = Json{{"error", error != nullptr ? error->message : "no value"}};
          if (error != nullptr) g_error_free(error);
        } else {
          char* text = jsc_value_to_json(value, 0);
          // Parsing runs with exceptions off, so malformed text gives a discarded value instead of
          // throwing through WebKit's C code. A value with no JSON form leaves a null Json.
          out = text != nullptr ? Json::parse(text, nullptr, false) : Json();
          g_free(text);
          g_object_unref(value);
        }
        (*fn)(std::move(out));
        delete fn;
      },
      done);
}

std::string showing() {
  const char* uri = webkit_web_view_get_uri(probe.view);
  return uri != nullptr ? uri : "";
}

void finish() {
  probe.report["opened"] = probe.opened;
  std::printf("%s\n", probe.report.dump().c_str());
  std::fflush(stdout);
  gtk_main_quit();
}

// A function body that lacks its first line: the caller prepends `const src`, where null leaves
// the frame blank. The fixed wait also ends for a frame that never loads, and the window is read
// before remove() detaches it.
constexpr const char* kFrameBridge = R"JS(
  const frame = document.createElement("iframe");
  if (src) frame.src = src;
  document.body.append(frame);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const w = frame.contentWindow;
  let href = null;
  try { href = w.location.href; } catch { href = "cross-origin"; }
  const ipc = typeof w.webkit?.messageHandlers?.ipc;
  frame.remove();
  return { href, ipc };
)JS";

// The host's events reach the page as data, whatever text they carry.
void hostEvent(std::function<void()> then) {
  // The listener has to exist before the event is emitted, so this script stores the promise and
  // returns at once. Returning the promise itself would wait for an event that is emitted only in
  // the callback below.
  inPage(
      "window.probeEvent = new Promise((resolve) => document.addEventListener("
      "'tessaline-host-event', (e) => resolve(e.detail), { once: true })); return true;",
      [then](Json) {
        // The unit holds a closing script tag, a line separator, both quotes and a backtick, which
        // could break text pasted unescaped into a script.
        probeState->events.emit("document.progress",
                                Json{{"done", 1}, {"total", 2}, {"unit", "</script>\u2028'\"`"}});
        inPage("return await window.probeEvent;", [then](Json detail) {
          probe.report["hostEvent"] = detail;
          then();
        });
      });
}

// Frames inside the page, a second window and leaving the interface; then the report.
void frames() {
  // Each step starts from the previous one's callback. Leaving the page comes last because a
  // navigation that succeeds takes away the document the other steps run in.
  inPage(std::string("const src = null;") + kFrameBridge, [](Json blank) {
    probe.report["blankFrame"] = blank;
    inPage(std::string("const src = 'tessaline://app/index.html';") + kFrameBridge, [](Json app) {
      probe.report["appFrame"] = app;
      inPage("return window.open('https://example.com/') === null;", [](Json open) {
        probe.report["windowOpenRefused"] = open;
        inPage("location.href = 'https://example.com/'; return true;", [](Json) {
          after(2000, [] {
            probe.report["afterNavigation"] = showing();
            finish();
          });
        });
      });
    });
  });
}

void run() {
  inPage(
      "return await window.webkit.messageHandlers.ipc.postMessage("
      "{ cmd: 'global_scope_name', args: {} });",
      [](Json bridge) {
        probe.report["bridge"] = bridge;
        hostEvent(frames);
      });
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // The signal also fires for earlier load stages and for later loads, such as the navigation in
  // frames(), so `started` keeps the sequence to one run.
  if (event != WEBKIT_LOAD_FINISHED || probe.started) return;
  probe.started = true;
  after(500, run);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  AppState state;
  probeState = &state;
  WorkerPool pool(1);
  Dispatcher dispatcher(state, buildRegistry(), pool);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  probe.view =
      createAppWebView(dispatcher, [](const std::string& uri) { probe.opened.push_back(uri); });
  deliverHostEvents(probe.view, state.events);
  g_signal_connect(probe.view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(probe.view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(probe.view, kAppStartPage);

  int status = 0;
  // `status` can be passed by address because main stays in gtk_main until finish() quits the
  // loop. A step that never calls back ends here after 60 seconds, with the results so far still
  // printed.
  g_timeout_add_seconds(
      60,
      [](gpointer data) -> gboolean {
        *static_cast<int*>(data) = 1;
        probe.report["timedOut"] = true;
        finish();
        return G_SOURCE_REMOVE;
      },
      &status);
  gtk_main();
  return status;
}
