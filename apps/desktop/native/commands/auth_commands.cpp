#include "commands/registry.hpp"

namespace tessaline {

void registerAuthCommands(Registry& /*registry*/) {}

}  // namespace tessaline
