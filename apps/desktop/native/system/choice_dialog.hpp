#pragma once
// A native message dialog with a title and two buttons of its own (the update prompt). The
// window shows it with GTK on the main thread; serve mode and tests use the scripted double.
#include <functional>
#include <string>

namespace tessaline {

class ChoiceDialog {
 public:
  virtual ~ChoiceDialog() = default;
  // Shows the dialog and returns; `answer` is called later with true for the affirmative
  // button, false for the other or when the dialog is closed without a choice.
  virtual void choose(const std::string& title, const std::string& message,
                      const std::string& affirmative, const std::string& negative,
                      std::function<void(bool)> answer) = 0;
};

}  // namespace tessaline
