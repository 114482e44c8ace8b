#pragma once

// The generated header <Name>.h: a struct per list group and the parser
// class. Writing it settles every type name and enumeration name, which the
// source writer reads afterwards.

#include <string>

// The header's text; names the list groups and the members on the way.
std::string HeaderText();

// Writes HeaderText() to <Name>.h, or throws "Fail to write output file !".
void WriteHeaderFile();
