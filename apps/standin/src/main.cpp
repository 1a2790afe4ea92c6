// tessaline-standin: the loopback stand-in of the makers' service.
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "service_options.hpp"
#include "standin_server.hpp"

namespace {
standin::StandinServer* running = nullptr;

void on_signal(int) {
  if (running != nullptr) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << standin::usage_text();
      return 0;
    }
  }
  standin::StandinOptions options;
  try {
    options = standin::parse_options(args, [](const std::string& name) {
      const char* value = std::getenv(name.c_str());
      return value == nullptr ? std::string() : std::string(value);
    });
  } catch (const std::invalid_argument& e) {
    std::cerr << "tessaline-standin: " << e.what() << "\n";
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  try {
    standin::StandinServer server(options);
    if (server.bind() < 0) {
      std::cerr << "tessaline-standin: cannot listen on " << options.host << ":" << options.port
                << "\n";
      return 1;
    }
    std::cout << "tessaline-standin listening on http://" << options.host << ":" << server.port()
              << (options.upstream ? " (answers forwarded upstream)" : " (offline answerer)")
              << (options.testControls ? ", test controls on" : "") << std::endl;
    running = &server;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    server.serve();
    running = nullptr;
  } catch (const std::exception& e) {
    std::cerr << "tessaline-standin: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
