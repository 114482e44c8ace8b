#pragma once

#include <filesystem>

// The typed binding's program and the hand-written readers it is compared
// with, which fill the binding's structs with pugixml and with libxml2's SAX2.
struct TypedPrograms {
  std::filesystem::path typed;
  std::filesystem::path pugixml;
  std::filesystem::path sax2;
};

// Generates the typed binding of sample 1 with `tessaform --typed`, from a
// cut of its first records in `dir`/sample/records.xml (the binding is the
// same, the run far shorter), puts bench/typed/driver.cpp and the readers of
// bench/typed/ beside it and builds them in `dir`/build against the runtime
// of the build tree that `tessaform` belongs to. Throws when a step fails.
TypedPrograms BuildTyped(const std::filesystem::path& tessaform, const std::filesystem::path& dir);
