#pragma once

// What the generated parser headers expect around them: the standard string
// and vector without qualification, the character type of their texts and
// the smart pointer to a DOM document.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/xml_dom.h"

using std::string;
using std::vector;

typedef char TCHAR;
