#include "system/restart.hpp"

#include <unistd.h>

#include "system/main_thread.hpp"

namespace tessaline {

void restartAs(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  onMainThread([program, arguments] {
    std::vector<std::string> texts = {program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // Open files and sockets (the vault, a listening port) are not handed to the new program,
    // but only marked to close on exec, so this process is whole again if exec fails.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(program.c_str(), argv.data());
  });
}

}  // namespace tessaline
