/*
 * Plays dialogs from a queue of prepared replies and records each request instead of showing it.
 * script fills the queue; confirm, openFile and saveFile record their request and then ask next
 * for a reply, while alert only records. One mutex guards both the queue and the record.
 */
#include "platform/scripted_dialogs.hpp"

namespace tessaline {

void ScriptedDialogs::script(const Json& answers) {
  std::lock_guard lock(mutex_);
  for (const Json& a : answers) answers_.push_back(a);
}

Json ScriptedDialogs::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

// Only the front reply is considered: with an "open" reply in front, a confirm gets nothing, and
// that reply stays, holding back those behind it until an open is asked for.
std::optional<Json> ScriptedDialogs::next(const std::string& kind) {
  std::lock_guard lock(mutex_);
  if (answers_.empty() || answers_.front().value("kind", "") != kind) return std::nullopt;
  Json a = answers_.front();
  answers_.pop_front();
  return a;
}

void ScriptedDialogs::alert(const std::string& message) {
  std::lock_guard lock(mutex_);
  shown_.push_back(Json{{"kind", "alert"}, {"message", message}});
}

void ScriptedDialogs::confirm(const std::string& message, std::function<void(bool)> answer) {
  {
    // The lock ends with this block because next takes mutex_ itself.
    std::lock_guard lock(mutex_);
    shown_.push_back(Json{{"kind", "confirm"}, {"message", message}});
  }
  auto a = next("confirm");
  // No matching reply counts as a no. The callback runs with the mutex released, so it may ask for
  // another dialog.
  answer(a && a->value("answer", false));
}

std::optional<std::filesystem::path> ScriptedDialogs::openFile(const std::string& title,
                                                               const std::vector<FileFilter>&) {
  {
    std::lock_guard lock(mutex_);
    shown_.push_back(Json{{"kind", "open"}, {"title", title}});
  }
  auto a = next("open");
  if (!a || !(*a)["path"].is_string()) return std::nullopt;
  return std::filesystem::path((*a)["path"].get<std::string>());
}

std::optional<std::filesystem::path> ScriptedDialogs::saveFile(const std::string& title,
                                                               const std::string& suggestedName,
                                                               const FileFilter&) {
  {
    std::lock_guard lock(mutex_);
    shown_.push_back(Json{{"kind", "save"}, {"title", title}, {"suggestedName", suggestedName}});
  }
  auto a = next("save");
  if (!a || !(*a)["path"].is_string()) return std::nullopt;
  return std::filesystem::path((*a)["path"].get<std::string>());
}

}  // namespace tessaline
