#pragma once
// The schema script, run as one batch at every open; every statement is "if not exists".
namespace tessaline {
extern const char* const kSchemaScript;
}
