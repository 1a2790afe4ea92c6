#include "commands/registry.hpp"

namespace tessaline {

void registerChatCommands(Registry& /*registry*/) {}

}  // namespace tessaline
