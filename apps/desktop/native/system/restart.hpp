#pragma once
// Restarting the application as another program: the process is replaced on the main thread
// (so no synchronous command is cut off halfway) and keeps its arguments and environment.
#include <filesystem>
#include <string>
#include <vector>

namespace tessaline {

// Queues the replacement on the main thread and returns. If the program cannot be started the
// running process simply goes on.
void restartAs(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace tessaline
