#pragma once

#include <filesystem>

// Generates the typed binding of sample 1 with `tessaform --typed`, from a
// cut of its first records in `dir`/sample/records.xml (the binding is the
// same, the run far shorter), puts bench/typed/driver.cpp beside it and
// builds both in `dir`/build against the runtime of the build tree that
// `tessaform` belongs to. Returns the program; throws when a step fails.
std::filesystem::path BuildTyped(const std::filesystem::path& tessaform,
                                 const std::filesystem::path& dir);
