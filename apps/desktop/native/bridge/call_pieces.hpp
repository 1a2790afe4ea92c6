#pragma once
// A window call's long strings, sent by the bridge's relay in small pieces ahead of the call, so
// that no one script message is large: WebKit copies a message several times over in the host's
// process as it delivers it, which for a 30 MB question was most of the host's peak. The call
// that follows names, for each string in order, where in its arguments it goes; the strings are
// moved there, never copied.
//
// The relay sends one call's pieces and then that call, never interleaved with another call's,
// so only one call's strings are ever pending: a piece of another call drops them, and so does the
// call itself, placed or not.
//
// Main thread only (the bridge's message handler). Errors are values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

namespace tessaline {

// The largest call either transport takes: the largest file `export_save` takes (a 50 MiB
// document as base64) with its call around it, so the command, not the transport, answers one
// that is too large.
inline constexpr std::size_t kMaxCallBytes = 80u * 1024u * 1024u;

class CallPieces {
 public:
  explicit CallPieces(std::size_t maxBytes = kMaxCallBytes) : maxBytes_(maxBytes) {}

  // A piece (UTF-8) of long string `index` of call `call`; `units` is the whole string's length
  // in UTF-16 code units, as the page counts it, checked when the string is placed. Pieces of a
  // string come in order and strings in index order; anything else, or more than the most a call
  // may carry, spoils the call, which is then refused when it arrives. False when refused.
  bool add(std::int64_t call, std::size_t index, std::size_t units, std::string_view utf8);

  enum class Outcome {
    placed,      // every pending string is in `args`
    tooLarge,    // the call's strings ran over the most a call may carry
    unreadable,  // no such call pending, a place that is not there, or a string cut short
  };
  // Moves the pending strings of `call` into `args`: `places` is a JSON array with one place per
  // string, in index order, each an array of member names (strings) and array indices
  // (non-negative integers) from the top of `args`, naming a null the relay left there. A string
  // whose place lies inside a member the bridge's reader marked as nested too deeply is dropped,
  // so the call is refused as that argument when it is read. With no strings pending and `places`
  // empty, nothing is done. Drops the pending strings in every case.
  Outcome place(std::int64_t call, const Json& places, Json& args);

  // Drops whatever is pending (the page was reloaded, or the call never came).
  void clear();

  // UTF-8 bytes held now.
  std::size_t pendingBytes() const { return bytes_; }

 private:
  struct Pending {
    std::string text;
    std::size_t units = 0;
  };

  std::size_t maxBytes_;
  std::int64_t call_ = 0;
  bool active_ = false;
  bool spoiled_ = false;
  bool tooLarge_ = false;
  std::vector<Pending> strings_;
  std::size_t bytes_ = 0;
};

}  // namespace tessaline
