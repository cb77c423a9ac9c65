#pragma once

namespace velquon {

// The version of the shared tables and functions this program creates; a server holding an
// older one is brought up to it by ensureSchema.
inline constexpr int ShareSchemaVersion = 1;

// The script that creates the shared tables where they are missing and (re)defines the
// functions that write them. Constant text: it holds no value from outside.
const char *shareSchemaScript();

} // namespace velquon
