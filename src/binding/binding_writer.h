#pragma once

// The generated files of a typed binding: <Stem>Binding.h with the structs
// and the functions that read and write them, and <Stem>Binding.cpp with
// the reader's tables and the writer's functions.

#include "binding/binding_model.h"
#include "emit/generated_file.h"

GeneratedFile BindingHeaderFile(const Binding& binding);
GeneratedFile BindingSourceFile(const Binding& binding);
