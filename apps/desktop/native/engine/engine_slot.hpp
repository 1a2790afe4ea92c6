#pragma once
// The engine slot: the local engine child, started by the first request that needs it.
namespace tessaline {

struct EngineSlot {};

}  // namespace tessaline
