#pragma once

// The parser name: the capitalised stem of the sample's file name followed
// by "Parser". It names the generated files and, after a "C", the class.

#include <string>

extern std::string g_strClassName;

// Sets g_strClassName from the sample path. Both '/' and '\' separate
// directories; the stem ends at the file name's first '.'.
void MakeClassName(const std::string& path);
