// The desktop's services for answers: a web address opened in the person's browser (never in
// the window, which shows only the interface) and text put on the clipboard.
#include "app_state.hpp"
#include "bridge/link_address.hpp"
#include "commands/command_error.hpp"
#include "commands/registry.hpp"

namespace tessaline {

void registerDesktopCommands(Registry& registry) {
  registry.add("link_open", [](AppState& state, const Args& args) -> Json {
    const std::string address = args.text("address");
    if (auto refusal = refuseWebAddress(address)) {
      throw CommandError("not_permitted", "this address cannot be opened: " + *refusal);
    }
    if (!state.desktop) throw vaultError("there is no browser to open the address in");
    state.desktop->openAddress(address);
    return nullptr;
  });
  registry.add("clipboard_write", [](AppState& state, const Args& args) -> Json {
    const std::string text = args.text("text");
    const std::string html = args.optText("html").value_or("");
    if (!state.desktop || !state.desktop->copy(text, html)) {
      throw vaultError("there is no clipboard to copy to");
    }
    return nullptr;
  });
}

}  // namespace tessaline
