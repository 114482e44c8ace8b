/*
 * Leads from a sample path to a loaded DOM document. The file is checked before a document is
 * created, and the settings are applied before load, because they govern how it parses. The
 * expected failures are thrown as message texts.
 */
#include "intake/document_loader.h"

#include "platform/file_attributes.h"

namespace {

// Empty when the class is missing, cannot run, or lacks IXMLDOMDocument2.
IXMLDOMDocument2Ptr CreateDomDocument() {
  void* created = nullptr;
  if (Failed(CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IUnknown::iid, &created)))
    return nullptr;
  // Adopt takes over the reference that CoCreateInstance handed out, so the early return below
  // releases it too.
  const ComPtr<IUnknown> object = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(created));
  if (Failed(OleRun(object.Get()))) return nullptr;
  return IXMLDOMDocument2Ptr::QueryFrom(object.Get());
}

}  // namespace

bool IsExistingFile(const char* path) {
  if (!path || !*path) return false;
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

IXMLDOMDocument2Ptr NewSampleDocument() {
  IXMLDOMDocument2Ptr document = CreateDomDocument();
  if (!document) throw "Fail to create XML Doc object!";
  ApplyLoadSettings(document);
  return document;
}

void OpenXmlDocument(const char* path, IXMLDOMDocument2Ptr& document) {
  // Drops what the caller's handle held, so it is null if the check or the creation throws.
  document = nullptr;
  if (!IsExistingFile(path)) throw "XML file not exist !";
  document = NewSampleDocument();
  if (!document->load(path)) throw "Fail to load XML Doc !";
}
