#pragma once
// Provider-shaped endpoints for the host's own-key tests.

#include <httplib.h>

#include "routes/service_context.hpp"

namespace standin {

// Provider-shaped calls for the desktop host's own-key tests: the model lists and completions
// of OpenAI, Anthropic, Google Gemini and OpenRouter, each under "/providers/<id>" so that one
// stand-in can play all four (the host's base-address overrides point there). Each checks the
// key the way its provider does. Keys are accepted when registered through the test controls,
// or when they equal TESSALINE_STANDIN_PROVIDER_KEY (for trying the app by hand).
//
// "/providers/server" plays a model server the person runs (OpenAI-compatible, streaming, with
// Ollama's own model list too); it takes any key or none until a test registers one.
//
// Test controls (only with --test-controls):
//   POST /test/providers/key   {provider, key}: accept this key for the provider
//   POST /test/providers/next  {provider, status?, body? | raw?, delayMs?}: how the provider
//        answers its next request ("{key}" in the reply is replaced with the request's key,
//        as providers that echo a key do); without a status it only waits, then answers.
//        With `pieces` (and `end`: "done", "cut" or "hold") the next chat completion streams
//        those pieces and then ends, drops the connection, or waits for a release
//   POST /test/providers/release: lets every held stream finish
//   GET  /test/providers/holding: {holding: how many streams are held right now}
//   GET  /test/providers/last?provider=<id>: the last request {method, path, headers, body}
//   POST /test/providers/reset: forget keys, queued replies and recorded requests
void registerProviderRoutes(httplib::Server& server, ServiceContext& context);

}  // namespace standin
