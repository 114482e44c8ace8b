#pragma once

// The generated source <Name>.cpp: the XPath table and the definitions of
// the parser class, from the settled names.

#include "emit/generated_file.h"
#include "model/generated_names.h"

// Named <Name>.cpp after the parser name.
GeneratedFile SourceFile(const GeneratedNames& names);
