#include "commands/registry.hpp"

#include <array>
#include <utility>

#include "commands/command_error.hpp"

namespace tessaline {

void Registry::add(const std::string& name, Runs runs, Handler handler) {
  commands_[name] = Command{runs, std::move(handler), nullptr};
}

void Registry::addAsync(const std::string& name, AsyncHandler handler) {
  commands_[name] = Command{Runs::Sync, nullptr, std::move(handler)};
}

const Command* Registry::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

Registry buildRegistry() {
  // The full command list; families replace these placeholders with the real commands.
  static const std::array<std::pair<const char*, Runs>, 39> kCommands{{
      {"workspace_list", Runs::Sync},
      {"workspace_save", Runs::Sync},
      {"workspace_delete", Runs::Sync},
      {"conversation_list", Runs::Sync},
      {"conversation_save", Runs::Sync},
      {"conversation_delete", Runs::Sync},
      {"conversation_append_turn", Runs::Sync},
      {"conversation_turns", Runs::Sync},
      {"protected_terms_save", Runs::Sync},
      {"protected_terms_load", Runs::Sync},
      {"setting_write", Runs::Sync},
      {"setting_read", Runs::Sync},
      {"global_scope_name", Runs::Sync},
      {"installation_identity", Runs::Sync},
      {"engine_request", Runs::Sync},
      {"chat_scan", Runs::Sync},
      {"chat_restore", Runs::Sync},
      {"protected_terms_in_effect", Runs::Sync},
      {"document_begin", Runs::Sync},
      {"document_rescan", Runs::Sync},
      {"document_commit", Runs::Sync},
      {"document_list", Runs::Sync},
      {"document_delete", Runs::Sync},
      {"command_run", Runs::Task},
      {"own_key_list", Runs::Sync},
      {"own_key_check", Runs::Task},
      {"own_key_save", Runs::Sync},
      {"own_key_remove", Runs::Sync},
      {"own_key_complete", Runs::Task},
      {"auth_sign_in", Runs::Task},
      {"auth_sign_up", Runs::Task},
      {"auth_confirm_sign_up", Runs::Task},
      {"auth_resend_code", Runs::Task},
      {"auth_forgot_password", Runs::Task},
      {"auth_reset_password", Runs::Task},
      {"auth_identity_token", Runs::Task},
      {"auth_restore", Runs::Task},
      {"auth_sign_out", Runs::Task},
      {"export_save", Runs::Task},
  }};
  Registry registry;
  for (const auto& [name, runs] : kCommands) {
    registry.add(name, runs, [](AppState&, const Args&) -> Json {
      throw vaultError("this part of Tessaline is not available yet");
    });
  }
  registerShellCommands(registry);
  registerStorageCommands(registry);
  registerEngineCommands(registry);
  registerChatCommands(registry);
  registerDocumentCommands(registry);
  registerAuthCommands(registry);
  registerOwnKeyCommands(registry);
  registerCommandRunCommands(registry);
  registerExportCommands(registry);
  registerDialogCommands(registry);
  return registry;
}

}  // namespace tessaline
