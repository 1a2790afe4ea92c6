#include "commands/registry.hpp"

namespace tessaline {

void registerStorageCommands(Registry& /*registry*/) {}

}  // namespace tessaline
