#pragma once
// One text produced in pieces, for a consumer that passes it on without ever holding it whole
// (a large engine result on its way from the engine's pipe to the page).
//
// A stream runs once, on whichever thread its consumer runs it; it may block while its producer
// writes. Errors: a stream that cannot produce its whole text throws (what reached the sink is
// then not the whole text and must not be taken for it).
#include <functional>
#include <string_view>

namespace tessaline::base {

// Takes the next piece; false when the consumer went away and wants no more (the producer stops
// writing to it but still finishes its own work).
using TextSink = std::function<bool(std::string_view piece)>;

// Writes the whole text to the sink, piece by piece, or throws.
using TextStream = std::function<void(const TextSink& sink)>;

}  // namespace tessaline::base
