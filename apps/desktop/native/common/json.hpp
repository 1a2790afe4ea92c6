#pragma once
// One JSON type for the whole host: members keep the order in which they are written,
// because replies promise their members in a fixed order.
#include <nlohmann/json.hpp>

namespace tessaline {
using Json = nlohmann::ordered_json;
}
