#pragma once

// The generated source <Name>.cpp: the XPath table and the definitions of
// the parser class, from the settled names.

#include <string>

#include "model/generated_names.h"

std::string SourceText(const GeneratedNames& names);

// Writes SourceText() to <Name>.cpp, or throws "Fail to write output file !".
void WriteSourceFile(const GeneratedNames& names);
