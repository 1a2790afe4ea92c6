// Saving a file the interface made. A task: it waits for the person in the save dialog without
// holding up the commands that run on the main thread.
#include "app_state.hpp"
#include "commands/registry.hpp"
#include "common/host_error.hpp"
#include "export/export.hpp"

namespace tessaline {

void registerExportCommands(Registry& registry) {
  registry.add("export_save", [](AppState& state, const Args& args) -> Json {
    const std::string suggestedName = args.text("suggestedName");
    const std::string kind = args.text("kind");
    const std::string contentBase64 = args.text("contentBase64");
    if (!state.dialogs) {
      // Checked first all the same: a refusal reads the same with or without a dialog.
      checkExport(kind, contentBase64);
      throw vaultError("the save dialog closed unexpectedly");
    }
    auto saved = exportSave(*state.dialogs, suggestedName, kind, contentBase64);
    return saved ? Json(*saved) : Json(nullptr);
  });
}

}  // namespace tessaline
