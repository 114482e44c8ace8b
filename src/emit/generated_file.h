#pragma once

#include <string>

// A file of generated code, named as it is written into the current directory.
struct GeneratedFile {
  std::string name;
  std::string content;
};
