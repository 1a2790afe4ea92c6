/*
 * Puts two dialog interfaces behind one GTK class that holds nothing but the parent window. The
 * message dialogs answer through callbacks, while the file choosers return their result once the
 * person is done.
 */
#pragma once
// Native GTK dialogs for the window.
#include <gtk/gtk.h>

#include "system/choice_dialog.hpp"
#include "system/dialogs.hpp"

namespace tessaline {

class GtkDialogs : public Dialogs, public ChoiceDialog {
 public:
  explicit GtkDialogs(GtkWindow* parent) : parent_(parent) {}
  void alert(const std::string& message) override;
  void confirm(const std::string& message, std::function<void(bool)> answer) override;
  void choose(const std::string& title, const std::string& message, const std::string& affirmative,
              const std::string& negative, std::function<void(bool)> answer) override;
  std::optional<std::filesystem::path> openFolder(const std::string& title) override;
  std::optional<std::filesystem::path> openFile(const std::string& title,
                                                const std::vector<FileFilter>& filters) override;
  SaveChoice saveFile(const std::string& title, const std::string& suggestedName,
                      const FileFilter& filter,
                      const std::optional<std::filesystem::path>& startFolder) override;

 private:
  // Borrowed, not owned: it is read again whenever a dialog is built, so the window must outlive
  // this object and its posted tasks.
  GtkWindow* parent_;
};

}  // namespace tessaline
