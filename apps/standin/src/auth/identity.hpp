#pragma once
// The identity a verified token names.

#include <string>

namespace standin {

// Who a verified identity token names.
struct Identity {
  std::string subject;
  std::string email;
};

}  // namespace standin
