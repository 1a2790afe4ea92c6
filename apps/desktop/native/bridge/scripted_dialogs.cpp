/*
 * Stands in for the dialogs by recording what would be shown and taking answers from a queue that
 * script() fills. A dialog is recorded first and then asks next() for an answer of its own kind. A
 * choice with no answer at the front is parked with its callback until script() supplies one. One
 * mutex guards the queue, the parked callbacks and the record, and answer callbacks run with it
 * released.
 */
#include "bridge/scripted_dialogs.hpp"

namespace tessaline {

void ScriptedDialogs::script(const Json& answers) {
  std::vector<std::pair<std::function<void(bool)>, bool>> answered;
  {
    std::lock_guard lock(mutex_);
    for (const Json& a : answers) answers_.push_back(a);
    // Pairs the oldest open choice with the front answer and stops at an answer of another kind.
    // With two choices open and answers choice, confirm, choice, only the first is answered; the
    // confirm stays at the front.
    while (!openChoices_.empty() && !answers_.empty() &&
           answers_.front().value("kind", "") == "choice") {
      answered.emplace_back(std::move(openChoices_.front()),
                            answers_.front().value("answer", false));
      openChoices_.pop_front();
      answers_.pop_front();
    }
  }
  // Answered outside the lock: the waiting side may show another dialog at once.
  for (auto& [answer, value] : answered) answer(value);
}

Json ScriptedDialogs::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

// Only the front answer is considered, and one of another kind stays queued, so answers must be
// scripted in the order the dialogs appear. If "save" is in front, a confirm gets nothing and
// answers no.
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
    std::lock_guard lock(mutex_);
    shown_.push_back(Json{{"kind", "confirm"}, {"message", message}});
  }
  // next() locks the same non-recursive mutex, so the block above must end first or this call
  // would deadlock.
  auto a = next("confirm");
  answer(a && a->value("answer", false));
}

void ScriptedDialogs::choose(const std::string& title, const std::string& message,
                             const std::string& affirmative, const std::string& negative,
                             std::function<void(bool)> answer) {
  {
    std::lock_guard lock(mutex_);
    shown_.push_back(Json{{"kind", "choice"},
                          {"title", title},
                          {"message", message},
                          {"buttons", Json::array({affirmative, negative})}});
    // Checked under the same lock as the record, so script() cannot slip in between and miss a
    // choice about to be parked.
    if (answers_.empty() || answers_.front().value("kind", "") != "choice") {
      openChoices_.push_back(std::move(answer));
      return;
    }
  }
  auto a = next("choice");
  answer(a && a->value("answer", false));
}

std::optional<std::filesystem::path> ScriptedDialogs::openFile(
    const std::string& title, const std::vector<FileFilter>& filters) {
  {
    std::lock_guard lock(mutex_);
    Json listed = Json::array();
    for (const FileFilter& f : filters) {
      listed.push_back(Json{{"name", f.name}, {"extensions", f.extensions}});
    }
    shown_.push_back(Json{{"kind", "open"}, {"title", title}, {"filters", listed}});
  }
  auto a = next("open");
  // On a missing "path", operator[] inserts null, so an absent path cancels just as an explicit
  // null does.
  if (!a || !(*a)["path"].is_string()) return std::nullopt;
  return std::filesystem::path((*a)["path"].get<std::string>());
}

std::optional<std::filesystem::path> ScriptedDialogs::openFolder(const std::string& title) {
  {
    std::lock_guard lock(mutex_);
    shown_.push_back(Json{{"kind", "folder"}, {"title", title}});
  }
  auto a = next("folder");
  if (!a || !(*a)["path"].is_string()) return std::nullopt;
  return std::filesystem::path((*a)["path"].get<std::string>());
}

SaveChoice ScriptedDialogs::saveFile(const std::string& title, const std::string& suggestedName,
                                     const FileFilter& filter,
                                     const std::optional<std::filesystem::path>& startFolder) {
  {
    std::lock_guard lock(mutex_);
    shown_.push_back(
        Json{{"kind", "save"},
             {"title", title},
             {"suggestedName", suggestedName},
             {"filter", Json{{"name", filter.name}, {"extensions", filter.extensions}}},
             {"folder", startFolder ? Json(startFolder->string()) : Json(nullptr)}});
  }
  auto a = next("save");
  if (!a) return {SaveChoice::Outcome::cancelled, {}};
  // The order matters when an answer has several keys: "vanish" set to true wins over "uri", and
  // "uri" over "path".
  if (a->value("vanish", false)) return {SaveChoice::Outcome::vanished, {}};
  if (a->contains("uri")) return {SaveChoice::Outcome::notLocal, {}};
  if (!(*a)["path"].is_string()) return {SaveChoice::Outcome::cancelled, {}};
  return {SaveChoice::Outcome::chosen, std::filesystem::path((*a)["path"].get<std::string>())};
}

}  // namespace tessaline
