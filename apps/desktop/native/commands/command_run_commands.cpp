#include "commands/registry.hpp"

namespace tessaline {

void registerCommandRunCommands(Registry& /*registry*/) {}

}  // namespace tessaline
