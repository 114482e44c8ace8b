#pragma once

// What the generated parser sources expect besides common.h: the table of
// enumeration values and XPath texts, and loading a document.

#include "common.h"

#define _T(text) text

struct MapInt2String {
  int key;
  const TCHAR* text;
};

// Loads the file at `path` into a new document, as the generator loads its
// sample: nothing outside the file is read and white-space-only text is
// dropped. Returns false, with `document` empty, when that fails.
bool LoadXmlFile(const TCHAR* path, IXMLDOMDocument2Ptr& document);

// The text of the row of `table` with `key`, or "" when no row before the
// closing row of -1 has it.
string GetStringByInt(const MapInt2String* table, int key);

// The text of the first node that `name` selects below `element`, or "" when
// there is none: how a parser reads a field that some records lack.
string GetChildText(IXMLDOMElementPtr element, const TCHAR* name);
