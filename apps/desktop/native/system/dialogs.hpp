#pragma once
// Native dialogs: the alert and confirm that replace the page's own, and the file dialogs.
// The window uses GTK; serve mode and tests use a scripted double.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

// What a save dialog answered. `path` is set only for `chosen`.
struct SaveChoice {
  enum class Outcome {
    chosen,
    cancelled,
    notLocal,  // the person picked a place that is not a file path on this computer
    vanished,  // the dialog went away without an answer
  };
  Outcome outcome = Outcome::cancelled;
  std::filesystem::path path;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the text and does not wait.
  virtual void alert(const std::string& message) = 0;
  // Shows the text; `answer` is called later with the person's yes or no.
  virtual void confirm(const std::string& message, std::function<void(bool)> answer) = 0;
  // Blocking file dialogs; safe to call from any thread, but never from the main thread while
  // another thread waits on it. openFile: nullopt when the person cancelled.
  virtual std::optional<std::filesystem::path> openFile(const std::string& title,
                                                        const std::vector<FileFilter>& filters) = 0;
  // A folder on this computer, or nullopt when the person cancelled; blocking like openFile.
  virtual std::optional<std::filesystem::path> openFolder(const std::string& title) = 0;
  // Opens in `startFolder` when one is given, else where the platform chooses.
  virtual SaveChoice saveFile(const std::string& title, const std::string& suggestedName,
                              const FileFilter& filter,
                              const std::optional<std::filesystem::path>& startFolder) = 0;
};

}  // namespace tessaline
