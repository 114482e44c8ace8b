#pragma once

// Families of samples for `tessaform --typed`, drawn at random from a seed:
// documents of one document element whose names and values are the hazards
// of a binding (C++ keywords and macros, the binding's own words, names
// alike but for their namespace or case, URIs that C++ would misread,
// values that nearly read as numbers, text beside attributes, mixed
// content), present in some documents and missing or repeated in others.

#include <string>
#include <vector>

struct Family {
  std::string name;                  // also the binding's namespace
  std::vector<std::string> samples;  // XML texts, all of one document element
  bool stringsOnly = false;          // generate with --strings
  std::vector<std::string> lists;    // paths by local names, each given with --list
};

Family MakeRandomFamily(unsigned seed);
