#pragma once

// The generated header <Name>.h: a struct per list group and the parser
// class, from the settled names.

#include "emit/generated_file.h"
#include "model/generated_names.h"

// Named <Name>.h after the parser name.
GeneratedFile HeaderFile(const GeneratedNames& names);
