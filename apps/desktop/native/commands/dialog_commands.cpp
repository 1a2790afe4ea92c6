// The window shell's own services on the bridge: the native alert and confirm that replace
// the page's, and the open-file dialog of the documents screen.
#include "app_state.hpp"
#include "commands/registry.hpp"

namespace tessaline {

void registerDialogCommands(Registry& registry) {
  // With no dialogs in the state the message is dropped, and the call still succeeds with null.
  registry.add("dialog_alert", [](AppState& state, const Args& args) -> Json {
    std::string message = args.text("message");
    if (state.dialogs) state.dialogs->alert(message);
    return nullptr;
  });
  // The answer goes out through `reply` when the dialog calls back, so the handler may return
  // before the person has chosen.
  registry.addAsync("dialog_confirm", [](AppState& state, const Args& args, auto reply) {
    std::string message = args.text("message");
    // No dialogs counts as "no": a successful reply with false, not a failure.
    if (!state.dialogs) return reply(true, false);
    state.dialogs->confirm(message, [reply](bool yes) { reply(true, yes); });
  });
  registry.add("dialog_open", [](AppState& state, const Args& args) -> Json {
    std::string title = args.optText("title").value_or("Open");
    std::vector<FileFilter> filters;
    // Filters are optional; a missing or non-array `filters` leaves the list empty.
    if (const Json& raw = args.raw(); raw.contains("filters") && raw["filters"].is_array()) {
      for (const Json& f : raw["filters"]) {
        FileFilter filter{f.value("name", ""), {}};
        if (f.contains("extensions") && f["extensions"].is_array()) {
          for (const Json& e : f["extensions"]) {
            // Extensions `["pdf", 3]` give a filter with "pdf" alone.
            if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
          }
        }
        filters.push_back(std::move(filter));
      }
    }
    // Null stands both for no dialogs and for no file chosen; the page cannot tell them apart.
    if (!state.dialogs) return nullptr;
    auto chosen = state.dialogs->openFile(title, filters);
    if (!chosen) return nullptr;
    return chosen->string();
  });
}

}  // namespace tessaline
