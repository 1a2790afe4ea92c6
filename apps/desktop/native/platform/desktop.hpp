#pragma once
// The desktop's own services for the interface: the person's browser for a web address and the
// clipboard. The window uses the desktop's handler and GTK's clipboard (platform/gtk_desktop);
// serve mode and the driven window record instead, for tests to read.
#include <mutex>
#include <string>

#include "json.hpp"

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

// Opens nothing and copies nowhere: records each request, in order, as
// {"kind": "open", "address"} or {"kind": "copy", "text", "html"}.
class RecordedDesktop : public Desktop {
 public:
  void openAddress(const std::string& address) override;
  bool copy(const std::string& text, const std::string& html) override;
  Json recorded() const;

 private:
  mutable std::mutex mutex_;
  Json recorded_ = Json::array();
};

}  // namespace tessaline
