// The window shell's own services on the bridge: the native alert and confirm that replace
// the page's, and the open-file dialog of the documents screen.
#include "app_state.hpp"
#include "commands/registry.hpp"

namespace tessaline {

namespace {

// `filters`: left out, null, or a list of {name, extensions} whose members are texts; anything
// else (a number, a bare object, an extension that is not a text) is refused before a dialog
// opens.
std::vector<FileFilter> readFilters(const Args& args) {
  const Json& raw = args.raw();
  std::vector<FileFilter> filters;
  if (!raw.contains("filters") || raw["filters"].is_null()) return filters;
  const Json& list = raw["filters"];
  if (!list.is_array()) throw args.invalid("filters", Args::typeReason(list, "a sequence"));
  for (const Json& item : list) {
    if (!item.is_object()) throw args.invalid("filters", Args::typeReason(item, "a map"));
    try {
      RecordReader reader(item);
      FileFilter filter{reader.text("name"), {}};
      const Json& extensions = reader.any("extensions");
      if (!extensions.is_array()) {
        throw FieldError(Args::typeReason(extensions, "a sequence"));
      }
      for (const Json& e : extensions) {
        if (!e.is_string()) throw FieldError(Args::typeReason(e, "a string"));
        filter.extensions.push_back(e.get<std::string>());
      }
      filters.push_back(std::move(filter));
    } catch (const FieldError& e) {
      throw args.invalid("filters", e.what());
    }
  }
  return filters;
}

}  // namespace

void registerDialogCommands(Registry& registry) {
  registry.add("dialog_alert", [](AppState& state, const Args& args) -> Json {
    std::string message = args.text("message");
    if (state.dialogs) state.dialogs->alert(message);
    return nullptr;
  });
  registry.addAsync("dialog_confirm", [](AppState& state, const Args& args, auto reply) {
    std::string message = args.text("message");
    if (!state.dialogs) return reply(true, false);
    state.dialogs->confirm(message, [reply](bool yes) { reply(true, yes); });
  });
  registry.add("dialog_open", [](AppState& state, const Args& args) -> Json {
    std::string title = args.optText("title").value_or("Open");
    std::vector<FileFilter> filters = readFilters(args);
    if (!state.dialogs) return nullptr;
    auto chosen = state.dialogs->openFile(title, filters);
    if (!chosen) return nullptr;
    return chosen->string();
  });
}

}  // namespace tessaline
