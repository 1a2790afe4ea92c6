#pragma once
// Large command results waiting for the window's page to read them from a one-shot address of
// the app's own scheme, rather than travelling inside the script-message reply (which WebKit
// takes as one string and copies twice more). A result is written into a pipe as it arrives from
// the engine, so the host holds only a piece of it at a time.
//
// Threads: add, take and the static functions from any thread. Errors: a result that fails part-way
// is ended with a byte no JSON text may hold, so the page can never take what it read for a whole
// value.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "commands/command_value.hpp"

namespace tessaline {

class StreamedReplies {
 public:
  // Keeps `value` under a new unguessable token and answers the token.
  std::string add(CommandValue value);
  // The value under `token`, once; nullopt for a token unknown or already taken.
  std::optional<CommandValue> take(const std::string& token);

  // Writes `value`'s JSON text into a new pipe on a thread of its own and answers the pipe's
  // reading end (the caller owns it), or -1 when no pipe could be made. A value that fails
  // part-way ends with kBrokenOff; a reader that goes away only stops the writing.
  static int startWriting(CommandValue value);
  // Drops `value` on a thread of its own: dropping a streamed one reads the engine's reply
  // through, which must not hold the caller.
  static void drop(CommandValue value);
  // Stops the writing of every value still being written (its reader may never read on) and
  // waits until they, and every value being dropped, have let go of what they read from (the
  // engine's slot, which ends with the app's state). Called before the app's state ends.
  static void finishWriting();

  static constexpr char kBrokenOff = '\x01';

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<CommandValue>> waiting_;
};

}  // namespace tessaline
