#pragma once

// The generated header <Name>.h: a struct per list group and the parser
// class, from the settled names.

#include <string>

#include "model/generated_names.h"

std::string HeaderText(const GeneratedNames& names);

// Writes HeaderText() to <Name>.h, or throws "Fail to write output file !".
void WriteHeaderFile(const GeneratedNames& names);
