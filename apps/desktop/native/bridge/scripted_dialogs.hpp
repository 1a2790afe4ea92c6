#pragma once
// Dialogs answered from a script a test sets up; every dialog shown is recorded.
// With nothing scripted, confirm answers no and file dialogs are cancelled; a choice stays open,
// like a dialog the person has not answered yet, until an answer for it is scripted.
#include <deque>
#include <mutex>

#include "common/json.hpp"
#include "system/choice_dialog.hpp"
#include "system/dialogs.hpp"

namespace tessaline {

class ScriptedDialogs : public Dialogs, public ChoiceDialog {
 public:
  // Each answer: {"kind": "confirm"|"choice", "answer": bool} or
  // {"kind": "open"|"folder"|"save", "path": text|null}; a save may instead answer
  // {"kind": "save", "uri": text} (a place that is not a file on this computer) or
  // {"kind": "save", "vanish": true} (the dialog went away without answering). A save dialog
  // is recorded with the folder it opened in ("folder", null for the platform's choice).
  void script(const Json& answers);
  Json shown() const;

  void alert(const std::string& message) override;
  void confirm(const std::string& message, std::function<void(bool)> answer) override;
  void choose(const std::string& title, const std::string& message, const std::string& affirmative,
              const std::string& negative, std::function<void(bool)> answer) override;
  std::optional<std::filesystem::path> openFile(const std::string& title,
                                                const std::vector<FileFilter>& filters) override;
  std::optional<std::filesystem::path> openFolder(const std::string& title) override;
  SaveChoice saveFile(const std::string& title, const std::string& suggestedName,
                      const FileFilter& filter,
                      const std::optional<std::filesystem::path>& startFolder) override;

 private:
  std::optional<Json> next(const std::string& kind);

  mutable std::mutex mutex_;
  std::deque<Json> answers_;
  std::deque<std::function<void(bool)>> openChoices_;
  Json shown_ = Json::array();
};

}  // namespace tessaline
