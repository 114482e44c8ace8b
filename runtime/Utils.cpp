/*
 * Gives generated parsers a document loaded from a file, and texts looked up in a table or below
 * an element. LoadXmlFile turns DOM exceptions into false, while GetChildText lets them through to
 * its caller.
 */
#include "Utils.h"

namespace {

// The generated code does not start the component runtime, so the document
// comes straight from its class factory.
IXMLDOMDocument2Ptr NewDocument() {
  void* created = nullptr;
  if (Failed(CreateFreeThreadedDomDocument(IXMLDOMDocument2::iid, &created))) return nullptr;
  return IXMLDOMDocument2Ptr::Adopt(static_cast<IXMLDOMDocument2*>(created));
}

}  // namespace

bool LoadXmlFile(const TCHAR* path, IXMLDOMDocument2Ptr& document) {
  document = nullptr;
  try {
    IXMLDOMDocument2Ptr loaded = NewDocument();
    if (!loaded || !path) return false;
    ApplyLoadSettings(loaded);
    if (!loaded->load(path)) return false;
    // Handed over only after the load has succeeded, so that each failing path leaves the caller's
    // pointer null.
    document = loaded;
    return true;
  } catch (const _com_error&) {
    return false;
  }
}

// The first of several rows with the same key wins, and a null table gives "".
string GetStringByInt(const MapInt2String* table, int key) {
  for (const MapInt2String* row = table; row && row->key != -1; ++row) {
    if (row->key == key) return row->text;
  }
  return "";
}

string GetChildText(IXMLDOMElementPtr element, const TCHAR* name) {
  const IXMLDOMNodePtr child = element->selectSingleNode(name);
  return child ? string(child->Gettext()) : string();
}
