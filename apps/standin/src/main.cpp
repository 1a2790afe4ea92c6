// tessaline-standin: the loopback stand-in of the makers' service.
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include "service_options.hpp"
#include "standin_server.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << standin::usageText();
      return 0;
    }
  }
  standin::StandinOptions options;
  try {
    options = standin::parseOptions(args, [](const std::string& name) {
      const char* value = std::getenv(name.c_str());
      return value == nullptr ? std::string() : std::string(value);
    });
  } catch (const std::invalid_argument& e) {
    std::cerr << "tessaline-standin: " << e.what() << "\n";
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  // SIGINT and SIGTERM are taken by one thread with sigwait, so stopping runs as ordinary code
  // rather than inside a signal handler. Blocked before any thread starts, so all inherit it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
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
    std::thread waiter([&server, &stopSignals] {
      int received = 0;
      sigwait(&stopSignals, &received);
      server.requestStop();
    });
    server.serve();
    // Serving ended by itself: wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
  } catch (const std::exception& e) {
    std::cerr << "tessaline-standin: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
