/*
 * Lets a harness steer the live web view over HTTP on the loopback address. A handler checks the
 * run's token, queues its job on the GTK main loop and blocks on a future until WebKit's
 * asynchronous callback hands over the answer. The order in start matters: bind the port, add the
 * routes, print the address, and only then listen, on a thread that the destructor stops and
 * joins.
 */
#include "window/window_driver.hpp"

#include <cairo.h>
#include <httplib.h>

#include <future>
#include <iostream>
#include <thread>

#include "bridge/scripted_dialogs.hpp"
#include "common/json.hpp"

namespace tessaline {

namespace {

// 1,048,576 bytes. It caps the request bodies of the whole server, so the dialog routes are held
// to it too.
constexpr size_t kMaxScript = 1024u * 1024u;

// The page's answer to one script, delivered once on the main thread.
using ScriptDone = std::function<void(Json)>;

// The body runs as an async function's, so it may await and must return its result. The callback
// is moved to the heap because WebKit answers after this call has returned; the completion lambda
// takes ownership and frees it on every path.
void runInPage(WebKitWebView* view, const std::string& body, ScriptDone done) {
  auto* pending = new ScriptDone(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ScriptDone> fn(static_cast<ScriptDone*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        // A null value is the failure path: a script that throws arrives here as a GError, and its
        // message becomes the answer.
        if (value == nullptr) {
          (*fn)(Json{{"error", error != nullptr ? error->message : "the script gave nothing"}});
          if (error != nullptr) g_error_free(error);
          return;
        }
        Json out = Json::object();
        // Undefined has no JSON form, so a script without a return answers {"value": null}.
        if (jsc_value_is_undefined(value)) {
          out["value"] = nullptr;
        } else {
          char* text = jsc_value_to_json(value, 0);
          // Parsing runs with exceptions off, since one must not unwind through WebKit's C
          // callback.
          out["value"] = text != nullptr ? Json::parse(text, nullptr, false) : Json();
          g_free(text);
        }
        g_object_unref(value);
        (*fn)(std::move(out));
      },
      pending);
}

// The visible part of the view as PNG bytes; empty when WebKit could not draw it.
using PictureDone = std::function<void(std::string)>;

void pictureOf(WebKitWebView* view, PictureDone done) {
  auto* pending = new PictureDone(std::move(done));
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PictureDone> fn(static_cast<PictureDone*>(data));
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        // Stays empty when there is no surface, which the picture route turns into a 503.
        std::string png;
        if (surface != nullptr) {
          cairo_surface_write_to_png_stream(
              surface,
              [](void* closure, const unsigned char* bytes, unsigned int length) {
                // Cairo hands over the PNG in pieces, so each one is appended.
                static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes),
                                                           length);
                return CAIRO_STATUS_SUCCESS;
              },
              &png);
          cairo_surface_destroy(surface);
        }
        (*fn)(std::move(png));
      },
      pending);
}

// Runs `work` on the main thread and waits for the value it hands to its callback. Always
// queued on the main loop: a call that arrives while the window is still starting (the loop not
// yet running) would otherwise be run on the calling thread, and WebKit is not thread-safe.
template <typename T>
T fromMainThread(std::function<void(std::function<void(T)>)> work) {
  // Shared because the job is deleted as soon as it has run, while WebKit's callback, which sets
  // the value, may come later.
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  auto* job = new std::function<void()>([work = std::move(work), promise] {
    work([promise](T value) { promise->set_value(std::move(value)); });
  });
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // The job runs once; removing the source then calls the notifier that deletes it.
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  // Must not be reached on the main thread: it would wait for a loop that it is itself holding up.
  return future.get();
}

}  // namespace

// Lives on the heap, so the server keeps its address when ownership moves into the WindowDriver
// and the thread's reference to it stays valid.
struct WindowDriver::Running {
  httplib::Server server;
  std::thread thread;
};

WindowDriver::WindowDriver(std::unique_ptr<Running> running) : running_(std::move(running)) {}

WindowDriver::~WindowDriver() {
  // Stop comes before the join, which waits for listen_after_bind to return. Destroying a thread
  // that is still joinable would end the process.
  running_->server.stop();
  if (running_->thread.joinable()) running_->thread.join();
}

std::unique_ptr<WindowDriver> WindowDriver::start(const ServeAddress& address, WebKitWebView* view,
                                                  std::shared_ptr<ScriptedDialogs> dialogs,
                                                  std::shared_ptr<RecordedDesktop> desktop) {
  auto running = std::make_unique<Running>();
  httplib::Server& server = running->server;
  server.set_payload_max_length(kMaxScript);
  int port = bindLoopback(server, address);
  // No thread has been started yet, so there is nothing to stop on this path.
  if (port <= 0) return nullptr;
  // Only a harness holding the token, never a page (which would send an Origin).
  const std::string token = newRunToken();
  // Holds its own copy of the token, because the handlers that copy this check outlive start.
  auto allowed = [token](const httplib::Request& req) {
    return sameRunToken(req.get_header_value("x-tessaline-token"), token) &&
           !req.has_header("Origin");
  };

  server.Post(
      "/drive/script", [allowed, view](const httplib::Request& req, httplib::Response& res) {
        if (!allowed(req)) {
          res.status = 403;
          return;
        }
        Json answer = fromMainThread<Json>([view, body = req.body](std::function<void(Json)> done) {
          runInPage(view, body, done);
        });
        res.set_content(answer.dump(), "application/json");
      });
  server.Get("/drive/picture",
             [allowed, view](const httplib::Request& req, httplib::Response& res) {
               if (!allowed(req)) {
                 res.status = 403;
                 return;
               }
               std::string png = fromMainThread<std::string>(
                   [view](std::function<void(std::string)> done) { pictureOf(view, done); });
               if (png.empty()) {
                 res.status = 503;
                 return;
               }
               res.set_content(png, "image/png");
             });
  addDialogScriptRoutes(server, allowed, std::move(dialogs), std::move(desktop));

  // std::endl flushes, so a harness reading through a pipe gets the address at once.
  std::cout << "http://127.0.0.1:" << port << "/?token=" << token << std::endl;
  running->thread = std::thread([&server] { server.listen_after_bind(); });
  return std::unique_ptr<WindowDriver>(new WindowDriver(std::move(running)));
}

}  // namespace tessaline
