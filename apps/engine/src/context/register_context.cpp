#include "protocol/method_table.hpp"

namespace engine {

void registerContextMethods(MethodTable& /*table*/) {}

}  // namespace engine
