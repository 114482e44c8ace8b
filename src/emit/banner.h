#pragma once

#include "emit/code_printer.h"

// The two comment lines that open every generated file, and an empty line.
void EmitBanner(CodePrinter& printer);
