#include "commands/registry.hpp"

namespace tessaline {

void registerOwnKeyCommands(Registry& /*registry*/) {}

}  // namespace tessaline
