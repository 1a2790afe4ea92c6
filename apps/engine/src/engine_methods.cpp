#include "engine_methods.hpp"

#include <memory>

#include "context/context_methods.hpp"
#include "context/pack_verdict.hpp"
#include "memory/memory_access.hpp"
#include "memory/memory_methods.hpp"
#include "recogniser/installed_recogniser.hpp"
#include "summary/summary_methods.hpp"

namespace engine {

MethodTable buildMethodTable() {
  // One memory store serves the memory methods and the context build.
  const auto memory = std::make_shared<MemoryAccess>(MemorySettings::fromEnvironment());
  MethodTable table;
  registerCoreMethods(table);                    // ping, hardware.detect
  registerPrivacyMethods(table);                 // privacy.*
  registerDocumentMethods(table);                // document.*
  addContextMethods(table, memory, verifyPack);  // context.build
  addMemoryMethods(table, memory);               // memory.*
  addSummaryMethods(table);                      // summary.text
  recogniser::addRecogniserMethods(table);       // recogniser.load, recogniser.status
  return table;
}

}  // namespace engine
