#include "vault/schema.hpp"

namespace tessaline {
const char* const kSchemaScript = "";
}
