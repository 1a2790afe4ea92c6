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
  signal(SIGPIPE, SIG_IGN);
  // SIGINT and SIGTERM are taken by one thread with sigwait, so stopping runs as ordinary code
  // rather than inside a signal handler. Blocked before any thread starts, so all inherit it.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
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
    std::thread waiter([&server, &stop_signals] {
      int received = 0;
      sigwait(&stop_signals, &received);
      server.request_stop();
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
