#include "context/context_methods.hpp"
#include "protocol/method_table.hpp"

namespace engine {

// Memory settings come from the environment the host starts the engine with
// (memory/memory_access.hpp); the pack's verdict comes from the privacy scanner.
void registerContextMethods(MethodTable& table) {
  addContextMethods(table, std::make_shared<MemoryAccess>(MemorySettings::fromEnvironment()),
                    verifyPack);
}

}  // namespace engine
