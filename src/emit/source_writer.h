#pragma once

// The generated source <Name>.cpp: the XPath table and the definitions of
// the parser class. It only reads the names that the header writer settled.

#include <string>

std::string SourceText();

// Writes SourceText() to <Name>.cpp, or throws "Fail to write output file !".
void WriteSourceFile();
