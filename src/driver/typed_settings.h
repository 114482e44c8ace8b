#pragma once

// The values of the typed mode's options, checked as the command line gives
// them. Each setting takes its value into the options, or leaves them as
// they were and returns why it refuses the value, as the refusal's line
// says it: "--name 2x does not start with an ASCII letter".

#include <string>

#include "binding/binding_model.h"

std::string SetBaseName(BindingOptions& options, const std::string& name);
std::string SetNamespace(BindingOptions& options, const std::string& name);
std::string AddList(BindingOptions& options, const std::string& path);
std::string AddOptional(BindingOptions& options, const std::string& path);
std::string AddRequired(BindingOptions& options, const std::string& path);
std::string AddType(BindingOptions& options, const std::string& argument);  // PATH=TYPE

// What settings that are each fine alone contradict, or "".
std::string ConflictOf(const BindingOptions& options);
