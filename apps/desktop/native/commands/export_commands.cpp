#include "commands/registry.hpp"

namespace tessaline {

void registerExportCommands(Registry& /*registry*/) {}

}  // namespace tessaline
