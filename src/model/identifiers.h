#pragma once

// Names of the document made fit to stand as C++ identifiers in generated
// code, which both g++ and clang++ accept without a diagnostic.

#include <string>
#include <string_view>

// Each byte that is not an ASCII letter, digit or '_' becomes '_', unless it
// is part of a UTF-8 character that identifiers may hold at that place. A
// keyword, an alternative token, "string" or "NULL" gets a '_' appended, and
// so do a few names that the standard library defines as macros.
std::string SafeIdentifier(std::string_view name);

// SafeIdentifier, with a '_' appended to a name that the C headers of C++
// define as a macro (EOF, ERANGE, SIZE_MAX, assert, ...) or that a compiler
// predefines (linux): code that includes any of them beside the generated
// code must still compile.
std::string MacroSafeIdentifier(std::string_view name);

// Whether the C headers of C++ or a compiler define `name` as a macro.
bool IsMacroName(const std::string& name);

// Whether the C headers of C++ declare `name` in the global namespace
// (system, log, time, tm, ...), where a namespace cannot take it.
bool IsCGlobalName(const std::string& name);
