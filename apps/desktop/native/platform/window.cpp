#include "platform/window.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <iostream>
#include <memory>

#include "app_config.hpp"
#include "app_state.hpp"
#include "commands/dispatcher.hpp"
#include "content_policy.hpp"
#include "platform/gtk_dialogs.hpp"
#include "platform/main_thread.hpp"
#include "platform/resources.hpp"
#include "startup.hpp"

namespace tessaline {

namespace {

// Replaces the page's alert and confirm with the native dialogs on the bridge; confirm
// answers later, as a promise of the person's yes or no.
constexpr const char* kDialogScript = R"JS(
(() => {
  const post = (cmd, args) => window.webkit.messageHandlers.ipc.postMessage({ cmd, args })
    .then((raw) => { const r = JSON.parse(raw); if (!r.ok) throw r.error; return r.value; });
  window.alert = (message) => { void post("dialog_alert", { message: String(message ?? "") }); };
  window.confirm = (message) => post("dialog_confirm", { message: String(message ?? "") });
})();
)JS";

struct Bridge {
  AppState* state;
  Dispatcher* dispatcher;
};

void finishWithNotFound(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto file = interfaceFile(path != nullptr ? path : "/");
  if (!file) return finishWithNotFound(request);
  GBytes* bytes = g_bytes_new(file->bytes.data(), file->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(file->bytes.size()));
  webkit_uri_scheme_response_set_content_type(response, file->mimeType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", contentSecurityPolicy().c_str());
  soup_message_headers_append(headers, "Content-Type", file->mimeType.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean onIpcMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                      gpointer data) {
  auto* bridge = static_cast<Bridge*>(data);
  char* raw = jsc_value_to_json(value, 0);
  Json message = raw != nullptr ? Json::parse(raw, nullptr, false) : Json();
  g_free(raw);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  auto send = [context, reply](bool ok, const Json& payload) {
    Json envelope =
        ok ? Json{{"ok", true}, {"value", payload}} : Json{{"ok", false}, {"error", payload}};
    std::string text = envelope.dump();
    onMainThread([context, reply, text] {
      JSCValue* result = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  };
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    send(false, Json("the call could not be read"));
    return TRUE;
  }
  Json args = message.contains("args") ? message["args"] : Json::object();
  auto once = std::make_shared<std::once_flag>();
  bridge->dispatcher->dispatch(
      message["cmd"].get<std::string>(), std::move(args),
      [send, once](bool ok, Json v) { std::call_once(*once, [&] { send(ok, v); }); });
  return TRUE;
}

}  // namespace

int runWindow(AppState& state, Dispatcher& dispatcher,
              const std::function<std::optional<std::string>()>& startupStep) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "tessaline", onSchemeRequest, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "tessaline");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tessaline");

  static Bridge bridge{&state, &dispatcher};
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(onIpcMessage),
                   &bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(kDialogScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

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
  state.dialogs = std::make_shared<GtkDialogs>(GTK_WINDOW(window));

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tessaline://app/index.html");

  if (auto failure = startupStep()) {
    reportStartupFailure(*failure);
    gtk_widget_destroy(window);
    return 1;
  }
  gtk_main();
  return 0;
}

}  // namespace tessaline
