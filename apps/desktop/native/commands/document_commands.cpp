#include "commands/registry.hpp"

namespace tessaline {

void registerDocumentCommands(Registry& /*registry*/) {}

}  // namespace tessaline
