#pragma once

// Checks the sample path, creates and configures the DOM document and loads
// the sample into it.

#include "platform/xml_dom.h"

// True when `path` names an existing file that is not a directory.
bool IsExistingFile(const char* path);

// A new DOM document with the settings for a sample: no validation, nothing
// external resolved, white-space-only text dropped, synchronous. Throws
// "Fail to create XML Doc object!", or _com_error when a setting fails.
IXMLDOMDocument2Ptr NewSampleDocument();

// Fills `document` with the loaded sample. Throws one of the message texts
// "XML file not exist !", "Fail to create XML Doc object!" and
// "Fail to load XML Doc !", or _com_error when the DOM service fails.
void OpenXmlDocument(const char* path, IXMLDOMDocument2Ptr& document);
