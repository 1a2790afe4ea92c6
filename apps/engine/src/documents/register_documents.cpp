#include "protocol/method_table.hpp"

namespace engine {

void registerDocumentMethods(MethodTable& /*table*/) {}

}  // namespace engine
