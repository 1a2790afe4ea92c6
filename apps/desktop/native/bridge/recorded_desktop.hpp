#pragma once
// The desktop double of serve mode and the driven window (development and tests only).
#include <mutex>

#include "common/json.hpp"
#include "system/desktop.hpp"

namespace tessaline {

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
