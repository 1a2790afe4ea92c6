#pragma once
// The desktop's services in the window: the handler the desktop has for web addresses (the
// person's browser) and GTK's clipboard. Call on the main thread.
#include "system/desktop.hpp"

namespace tessaline {

class GtkDesktop : public Desktop {
 public:
  void openAddress(const std::string& address) override;
  bool copy(const std::string& text, const std::string& html) override;
};

}  // namespace tessaline
