#pragma once

// The forms of a document name that the generated names are built from.

#include <cstdint>
#include <string>
#include <string_view>

// The name lower-cased, then its first byte raised if it is a to z.
std::string CapitalisedForm(std::string_view name);

// The one character that follows a clashing name: '0' plus `count`, low 8 bits.
char RenameSuffix(std::int32_t count);
