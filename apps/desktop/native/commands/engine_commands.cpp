#include "commands/registry.hpp"

namespace tessaline {

void registerEngineCommands(Registry& /*registry*/) {}

}  // namespace tessaline
