#pragma once
// The desktop's own services for the interface: the person's browser for a web address and the
// clipboard. The window uses the desktop's handler and GTK's clipboard (window/gtk_desktop);
// serve mode and the driven window record instead, for tests to read (bridge/recorded_desktop).
#include <string>

namespace tessaline {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Hands an address, already checked, to the desktop's handler for it; does not wait for it.
  virtual void openAddress(const std::string& address) = 0;
  // Puts text on the clipboard, with an HTML form when `html` is not empty. False when there is
  // no clipboard to put it on.
  virtual bool copy(const std::string& text, const std::string& html) = 0;
};

}  // namespace tessaline
