#pragma once
// The failure of a command: {code, message}, with the message a sentence for the person. The
// area folders report base::CodedError values of their own; this is where they become the
// bridge's reply.
#include <stdexcept>
#include <string>

#include "base/coded_error.hpp"
#include "common/host_error.hpp"
#include "common/json.hpp"

namespace tessaline {

using CommandError = base::CodedError;

// The command error as the bridge sends it: `code` first, `message` second.
inline Json commandErrorJson(const base::CodedError& error) {
  return Json{{"code", error.code}, {"message", error.message}};
}

// An argument that is missing or unreadable: fails the call with a plain JSON string.
struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace tessaline
