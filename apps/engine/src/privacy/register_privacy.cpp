#include "protocol/method_table.hpp"

namespace engine {

void registerPrivacyMethods(MethodTable& /*table*/) {}

}  // namespace engine
