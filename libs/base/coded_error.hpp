#pragma once
// A failure with a machine code and a message for the person, as the host's commands report
// them ({code, message}). Thrown across a layer, or kept as a value.
#include <stdexcept>
#include <string>

namespace tessaline::base {

struct CodedError : std::runtime_error {
  std::string code;
  std::string message;
  CodedError(std::string c, std::string m)
      : std::runtime_error(m), code(std::move(c)), message(std::move(m)) {}
};

}  // namespace tessaline::base
