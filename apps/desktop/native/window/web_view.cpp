#include "window/web_view.hpp"

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/json_depth.hpp"
#include "base/memory_release.hpp"
#include "bridge/app_origin.hpp"
#include "bridge/call_pieces.hpp"
#include "bridge/content_policy.hpp"
#include "bridge/resources.hpp"
#include "bridge/streamed_replies.hpp"
#include "commands/dispatcher.hpp"
#include "common/host_events.hpp"
#include "common/json.hpp"
#include "system/main_thread.hpp"
#include "window/web_view_memory.hpp"

namespace tessaline {

namespace {

// The script world that alone holds the message handler.
constexpr const char* kBridgeWorld = "tessaline-bridge";

// In the bridge's world, top frame only: passes the page's calls to the host while this frame
// shows the interface, and hands the replies back. Only strings cross between the worlds.
constexpr const char* kRelayScript = R"JS(
(() => {
  if (window.top !== window) return;
  const ipc = window.webkit.messageHandlers.ipc;
  const PIECE_UNITS = 262144;
  const MAX_DEPTH = 256;
  // Numbers of this page's calls: from a random start, so pieces the page before it left in
  // flight never pass for a call of this one.
  let calls = Math.floor(Math.random() * 2 ** 32) * 2 ** 16;
  document.addEventListener("tessaline-bridge-call", (event) => {
    if (typeof event.detail !== "string" || !location.href.startsWith("tessaline://app/")) return;
    let call;
    try { call = JSON.parse(event.detail); } catch { return; }
    const answer = (raw) => document.dispatchEvent(new CustomEvent("tessaline-bridge-reply",
      { detail: JSON.stringify({ id: call.id, raw }) }));
    // A large result comes from its own one-shot address as the engine writes it; one that broke
    // off is no JSON, which the page reads as a failed call.
    const readStreamed = async (raw) => {
      const marker = typeof raw === "string" && raw.startsWith('{"ok":true,"stream":"') ? JSON.parse(raw) : null;
      if (marker === null) return raw;
      try {
        const response = await fetch("tessaline://app/reply/" + encodeURIComponent(marker.stream));
        return '{"ok":true,"value":' + (response.ok ? await response.text() : "\u0001") + "}";
      } catch {
        return "\u0001";
      }
    };
    // A long string goes ahead of the call in pieces (a pair of surrogates never split), and the
    // call names where each goes: WebKit copies one large message many times over in the host.
    const callNo = ++calls;
    const strings = [];
    const places = [];
    const gather = (holder, key, place, depth) => {
      const value = holder[key];
      if (typeof value === "string" && value.length > PIECE_UNITS) {
        strings.push(value);
        places.push(place);
        holder[key] = null;
      } else if (value !== null && typeof value === "object" && depth < MAX_DEPTH) {
        const list = Array.isArray(value);
        for (const k of Object.keys(value)) gather(value, k, [...place, list ? Number(k) : k], depth + 1);
      }
    };
    gather(call, "args", [], 0);
    strings.forEach((text, index) => {
      for (let at = 0; at < text.length; ) {
        let end = Math.min(at + PIECE_UNITS, text.length);
        const last = text.charCodeAt(end - 1);
        if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
        ipc.postMessage({ piece: callNo, string: index, units: text.length, text: text.slice(at, end) })
          .catch(() => {});
        at = end;
      }
    });
    ipc.postMessage({ cmd: call.cmd, args: call.args, call: callNo, places })
      .then(readStreamed).then(answer, () => {});
  });
})();
)JS";

// In the page's world, top frame only: window.webkit.messageHandlers.ipc over the relay, and
// the page's alert and confirm replaced with the native dialogs on the bridge (confirm answers
// later, as a promise of the person's yes or no).
constexpr const char* kPageScript = R"JS(
(() => {
  if (window.top !== window) return;
  let next = 0;
  const waiting = new Map();
  document.addEventListener("tessaline-bridge-reply", (event) => {
    if (typeof event.detail !== "string") return;
    const { id, raw } = JSON.parse(event.detail);
    const resolve = waiting.get(id);
    if (resolve) { waiting.delete(id); resolve(raw); }
  });
  const postMessage = (message) => new Promise((resolve) => {
    const id = ++next;
    waiting.set(id, resolve);
    const detail = JSON.stringify({ id, cmd: message?.cmd, args: message?.args });
    document.dispatchEvent(new CustomEvent("tessaline-bridge-call", { detail }));
  });
  const ipc = Object.freeze({ postMessage });
  Object.defineProperty(window, "webkit",
    { value: Object.freeze({ messageHandlers: Object.freeze({ ipc }) }) });
  const post = (cmd, args) => ipc.postMessage({ cmd, args })
    .then((raw) => { const r = JSON.parse(raw); if (!r.ok) throw r.error; return r.value; });
  window.alert = (message) => { void post("dialog_alert", { message: String(message ?? "") }); };
  window.confirm = (message) => post("dialog_confirm", { message: String(message ?? "") });
})();
)JS";

void finishWithNotFound(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

struct Bridge {
  WebKitWebView* view = nullptr;
  Dispatcher* dispatcher = nullptr;
  BrowserOpener openInBrowser;
  StreamedReplies streamed;
  CallPieces pieces;
};

// How long a streamed result waits for the page to read it: one that is never read (the page
// went away mid-call) must not hold the engine.
constexpr guint kStreamedReplySeconds = 60;

constexpr const char* kReplyPath = "/reply/";

// Runs `work` once on the main loop after `seconds`; callable from any thread.
void afterSeconds(guint seconds, std::function<void()> work) {
  using Work = std::function<void()>;
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, seconds,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Work(std::move(work)), [](gpointer data) { delete static_cast<Work*>(data); });
}

// The page reads a streamed result: written into a pipe as it arrives, never held whole.
void finishWithStreamedReply(WebKitURISchemeRequest* request, Bridge& bridge,
                             const std::string& token) {
  std::optional<CommandValue> value = bridge.streamed.take(token);
  if (!value) return finishWithNotFound(request);
  const int fd = StreamedReplies::startWriting(std::move(*value));
  if (fd < 0) return finishWithNotFound(request);
  GInputStream* stream = g_unix_input_stream_new(fd, TRUE);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, -1);
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string_view asked = path != nullptr ? path : "";
  if (asked.starts_with(kReplyPath)) {
    return finishWithStreamedReply(request, *static_cast<Bridge*>(data),
                                   std::string(asked.substr(std::string_view(kReplyPath).size())));
  }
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

// The whole number in `object`'s member `name`, or -1.
std::int64_t wholeNumber(JSCValue* object, const char* name) {
  JSCValue* member = jsc_value_object_get_property(object, name);
  std::int64_t number = -1;
  if (jsc_value_is_number(member)) {
    const double d = jsc_value_to_double(member);
    if (d >= 0 && d <= 9007199254740991.0 && std::floor(d) == d)
      number = static_cast<std::int64_t>(d);
  }
  g_object_unref(member);
  return number;
}

// A piece of a long string of the call that follows (see CallPieces). Its text becomes UTF-8 as
// the page's JSON would: a lone surrogate is made U+FFFD first (JSC's conversion would otherwise
// end the text there).
bool takePiece(CallPieces& pieces, JSCValue* message) {
  const std::int64_t call = wholeNumber(message, "piece");
  const std::int64_t index = wholeNumber(message, "string");
  const std::int64_t units = wholeNumber(message, "units");
  JSCValue* text = jsc_value_object_get_property(message, "text");
  JSCValue* wellFormed = call >= 0 && index >= 0 && units >= 0 && jsc_value_is_string(text)
                             ? jsc_value_object_invoke_method(text, "toWellFormed", G_TYPE_NONE)
                             : nullptr;
  g_object_unref(text);
  if (wellFormed == nullptr) return false;
  bool taken = false;
  if (jsc_value_is_string(wellFormed)) {
    GBytes* bytes = jsc_value_to_string_as_bytes(wellFormed);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    taken = pieces.add(call, static_cast<std::size_t>(index), static_cast<std::size_t>(units),
                       std::string_view(data != nullptr ? data : "", size));
    g_bytes_unref(bytes);
  }
  g_object_unref(wellFormed);
  return taken;
}

gboolean onIpcMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                      gpointer data) {
  auto* bridge = static_cast<Bridge*>(data);
  // The relay only passes calls from the interface; this holds even if the page was replaced.
  const char* showing = webkit_web_view_get_uri(bridge->view);
  if (showing == nullptr || !isAppUri(showing)) {
    webkit_script_message_reply_return_error_message(reply, "not permitted");
    return TRUE;
  }
  if (jsc_value_is_object(value) && jsc_value_object_has_property(value, "piece")) {
    JSCValue* taken = jsc_value_new_boolean(jsc_value_get_context(value),
                                            takePiece(bridge->pieces, value) ? TRUE : FALSE);
    webkit_script_message_reply_return_value(reply, taken);
    g_object_unref(taken);
    return TRUE;
  }
  char* raw = jsc_value_to_json(value, 0);
  const std::size_t callBytes = raw != nullptr ? std::strlen(raw) : 0;
  // An argument nested too deeply is marked here and refused as that argument when it is read.
  Json message = raw != nullptr ? base::parseJson<Json>(raw, {.markAtDepth = 2}).value : Json();
  g_free(raw);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  auto send = [context, reply, bridge](bool ok, CommandValue payload) {
    std::string text;
    if (ok && payload.isStreamed()) {
      // The page reads it from its own address (see finishWithStreamedReply); one never read is
      // dropped off the main thread, since dropping it reads the engine's reply through.
      std::string token = bridge->streamed.add(std::move(payload));
      text = R"({"ok":true,"stream":")" + token + R"("})";
      afterSeconds(kStreamedReplySeconds, [bridge, token] {
        if (auto unread = bridge->streamed.take(token)) StreamedReplies::drop(std::move(*unread));
      });
    } else {
      // The envelope is written around the payload's own text: building it as a value first
      // would copy the whole payload once more.
      text = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
      text += std::move(payload).text();
      text += '}';
    }
    onMainThread([context, reply, text = std::move(text)]() mutable {
      JSCValue* result = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
      // A large reply's memory is given back once the page has it.
      const bool large = text.size() >= base::kLargeCallBytes;
      std::string().swap(text);
      if (large) base::releaseFreeMemory();
    });
  };
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    bridge->pieces.clear();
    send(false, Json("the call could not be read"));
    return TRUE;
  }
  Json args = message.contains("args") ? std::move(message["args"]) : Json::object();
  const std::int64_t call = message.contains("call") && message["call"].is_number_integer()
                                ? message["call"].get<std::int64_t>()
                                : -1;
  switch (bridge->pieces.place(call, message.contains("places") ? message["places"] : Json::array(),
                               args)) {
    case CallPieces::Outcome::placed:
      break;
    case CallPieces::Outcome::tooLarge:
      send(false, Json("the call is larger than the " + std::to_string(kMaxCallBytes >> 20) +
                       " MB a call may carry"));
      return TRUE;
    case CallPieces::Outcome::unreadable:
      send(false, Json("the call could not be read"));
      return TRUE;
  }
  auto once = std::make_shared<std::once_flag>();
  bridge->dispatcher->dispatch(message["cmd"].get<std::string>(), std::move(args),
                               [send, once](bool ok, CommandValue v) {
                                 std::call_once(*once, [&] { send(ok, std::move(v)); });
                               });
  // What a large call used is freed by now; give it back rather than keep the peak.
  if (callBytes >= base::kLargeCallBytes) base::releaseFreeMemory();
  return TRUE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own handling
  auto* bridge = static_cast<Bridge*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri != nullptr ? uri : "";
  const NavigationVerdict verdict =
      navigationVerdict(address, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                        webkit_navigation_action_is_user_gesture(action) != FALSE);
  if (verdict == NavigationVerdict::Allow) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationVerdict::OpenInBrowser) bridge->openInBrowser(address);
  return TRUE;
}

// No second window: the view asked for is never made.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

}  // namespace

WebKitWebView* createAppWebView(Dispatcher& dispatcher, BrowserOpener openInBrowser) {
  auto* bridge = new Bridge{
      nullptr, &dispatcher, std::move(openInBrowser), {}, CallPieces()};  // lives as the view
  WebKitWebContext* context = newWebContext();
  webkit_web_context_register_uri_scheme(context, "tessaline", onSchemeRequest, bridge, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "tessaline");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tessaline");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(onIpcMessage),
                   bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc",
                                                                         kBridgeWorld);
  const auto addScript = [content](const char* source, const char* world) {
    WebKitUserScript* script =
        world != nullptr
            ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  addScript(kRelayScript, kBridgeWorld);
  addScript(kPageScript, nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  applyWebViewMemorySettings(view);
  bridge->view = view;
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), bridge);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
  // A page that goes away between a call's pieces and the call leaves nothing pending.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_STARTED) static_cast<Bridge*>(data)->pieces.clear();
                   }),
                   bridge);
  return view;
}

void deliverHostEvents(WebKitWebView* view, HostEvents& events) {
  events.setDeliver([view](const std::string& name, const Json& detail) {
    // The detail travels as one JSON string literal, so nothing in it is read as script.
    std::string script =
        "document.dispatchEvent(new CustomEvent(\"tessaline-host-event\", {detail: " +
        Json(Json{{"name", name}, {"detail", detail}}.dump()).dump() + "}));";
    onMainThread([view, script = std::move(script)] {
      const char* showing = webkit_web_view_get_uri(view);
      if (showing == nullptr || !isAppUri(showing)) return;
      webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    });
  });
}

}  // namespace tessaline
