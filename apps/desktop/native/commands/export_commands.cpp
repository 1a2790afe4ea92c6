// Saving a file the interface made. A task: it waits for the person in the save dialog without
// holding up the commands that run on the main thread.
#include "app_state.hpp"
#include "commands/registry.hpp"
#include "common/host_error.hpp"
#include "export/export.hpp"
#include "system/documents_dir.hpp"
#include "vault/host_time.hpp"
#include "vault/settings.hpp"

namespace tessaline {

namespace {

// The folder of the signed-in person's last save. Remembering is a convenience: with nobody
// signed in, or a vault that cannot be read, the dialog simply starts in the documents folder.
std::optional<std::filesystem::path> lastSaveFolder(AppState& state) {
  try {
    return state.withVault(
        [](sqlite3* db, const VaultKey&) -> std::optional<std::filesystem::path> {
          const std::optional<std::string> folder = readSetting(db, kLastSaveFolderSetting);
          if (!folder || folder->empty()) return std::nullopt;
          return std::filesystem::path(*folder);
        });
  } catch (...) {
    return std::nullopt;
  }
}

// The file is saved either way; a folder that cannot be remembered costs nothing but the
// convenience next time.
void rememberSaveFolder(AppState& state, const std::filesystem::path& saved) {
  try {
    state.withVault([&](sqlite3* db, const VaultKey&) {
      writeSetting(db, kLastSaveFolderSetting, saved.parent_path().string(), nowRfc3339());
    });
  } catch (...) {
  }
}

}  // namespace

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
    // Read before the dialog opens and released: the vault is never held while the person
    // chooses.
    const auto start = saveStartFolder(lastSaveFolder(state), documentsFolder());
    auto saved = exportSave(*state.dialogs, suggestedName, kind, contentBase64, start);
    if (!saved) return Json(nullptr);
    rememberSaveFolder(state, *saved);
    return Json(*saved);
  });
}

}  // namespace tessaline
