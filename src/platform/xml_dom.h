#pragma once

// A stand-in for the XML DOM service over libxml2: a document with its load
// settings, read-only nodes and elements, and XPath selections. Text crosses
// this boundary as UTF-8, the program's own 8-bit text, so no conversion
// happens on the way.
//
// Each interface has raw methods that return a failure code and wrappers
// that raise _com_error naming the interface whose call failed. The
// properties that callers read as fields (node->text, list->length,
// list->item[i]) are small member objects that call those wrappers.

#include <memory>
#include <string>

#include "platform/com_runtime.h"

class IXMLDOMNode;
class IXMLDOMNodeList;
class IXMLDOMElement;
using IXMLDOMNodePtr = ComPtr<IXMLDOMNode>;
using IXMLDOMNodeListPtr = ComPtr<IXMLDOMNodeList>;
using IXMLDOMElementPtr = ComPtr<IXMLDOMElement>;

struct _xmlNode;     // libxml2's node
struct CompactNode;  // the DOM's own, in compact_tree.h

enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

// Beyond the DOM service, for walks that visit every node of a large
// document: a node as a plain value, which costs no allocation to move, where
// a node object costs one. It does not keep the document alive: it is valid
// while the storage that get_textStorage hands out is kept.
//
// Most nodes are the document's compact ones; those that only libxml2's
// tree holds (attributes and the DTD's declarations, which XPath can reach)
// are libxml2's.
class DomNodeHandle {
 public:
  DomNodeHandle() = default;
  explicit DomNodeHandle(const CompactNode* node) : compact_(node) {}
  // A node of the compact tree's libxml2 mirror is read as its compact node.
  explicit DomNodeHandle(const _xmlNode* node);

  explicit operator bool() const { return compact_ || libxml_; }
  std::string GetnodeName() const;
  DOMNodeType GetnodeType() const;
  bool hasChildNodes() const;
  DomNodeHandle GetfirstChild() const;
  DomNodeHandle GetnextSibling() const;
  // The text of a node without children as the document holds it, without a
  // copy: an empty element has none.
  const char* PeekText() const;

  // For the DOM's own sources: one of the two is set, or neither.
  const CompactNode* Compact() const { return compact_; }
  const _xmlNode* Libxml() const { return libxml_; }

 private:
  const CompactNode* compact_ = nullptr;
  const _xmlNode* libxml_ = nullptr;
};

class IXMLDOMNode : public IUnknown {
 public:
  static constexpr IID iid = {
      0x2933bf80, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

  virtual HRESULT get_nodeName(std::string* name) = 0;
  virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT get_text(std::string* text) = 0;
  virtual HRESULT raw_hasChildNodes(bool* hasChildren) = 0;
  // Nothing selected is no failure: the list is empty, the node null.
  virtual HRESULT raw_selectNodes(const std::string& query, IXMLDOMNodeList** nodes) = 0;
  virtual HRESULT raw_selectSingleNode(const std::string& query, IXMLDOMNode** node) = 0;
  // Beyond the DOM service: the node as a handle, and what keeps it valid.
  virtual HRESULT get_handle(DomNodeHandle* handle) = 0;
  virtual HRESULT get_textStorage(std::shared_ptr<const void>* storage) = 0;

  _bstr_t GetnodeName();
  DOMNodeType GetnodeType();
  IXMLDOMNodePtr GetfirstChild();
  IXMLDOMNodePtr GetnextSibling();
  _bstr_t Gettext();
  bool hasChildNodes();
  IXMLDOMNodeListPtr selectNodes(const std::string& query);
  IXMLDOMNodePtr selectSingleNode(const std::string& query);
  DomNodeHandle Gethandle();
  std::shared_ptr<const void> GettextStorage();

  class TextProperty {
   public:
    explicit TextProperty(IXMLDOMNode* node) : node_(node) {}
    // Valid until the next read of the property.
    operator const char*() const {  // NOLINT: read as a C string
      std::string text = node_->Gettext();
      value_ = std::move(text);
      return value_.c_str();
    }

   private:
    IXMLDOMNode* node_;
    mutable std::string value_;
  };
  const TextProperty text{this};

 protected:
  IXMLDOMNode() = default;
  ~IXMLDOMNode() = default;
};

class IXMLDOMElement : public IXMLDOMNode {
 public:
  static constexpr IID iid = {
      0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

 protected:
  ~IXMLDOMElement() = default;
};

class IXMLDOMNodeList : public IUnknown {
 public:
  static constexpr IID iid = {
      0x2933bf82, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

  virtual HRESULT get_length(long* length) = 0;
  // An index outside the list gives a null node and S_FALSE.
  virtual HRESULT get_item(long index, IXMLDOMNode** node) = 0;

  long Getlength();
  IXMLDOMNodePtr Getitem(long index);

  class LengthProperty {
   public:
    explicit LengthProperty(IXMLDOMNodeList* list) : list_(list) {}
    operator long() const { return list_->Getlength(); }  // NOLINT: read as a number

   private:
    IXMLDOMNodeList* list_;
  };
  class ItemProperty {
   public:
    explicit ItemProperty(IXMLDOMNodeList* list) : list_(list) {}
    IXMLDOMNodePtr operator[](long index) const { return list_->Getitem(index); }

   private:
    IXMLDOMNodeList* list_;
  };
  const LengthProperty length{this};
  const ItemProperty item{this};

 protected:
  IXMLDOMNodeList() = default;
  ~IXMLDOMNodeList() = default;
};

class IXMLDOMDocument : public IXMLDOMNode {
 public:
  static constexpr IID iid = {
      0x2933bf81, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

  virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
  virtual HRESULT put_validateOnParse(bool validate) = 0;
  virtual HRESULT put_resolveExternals(bool resolve) = 0;
  virtual HRESULT put_preserveWhiteSpace(bool preserve) = 0;
  virtual HRESULT put_async(bool async) = 0;
  // `loaded` is false, with S_FALSE, when the file cannot be read or parsed.
  virtual HRESULT raw_load(const std::string& path, bool* loaded) = 0;
  virtual HRESULT raw_loadXML(const std::string& xml, bool* loaded) = 0;

  IXMLDOMElementPtr GetdocumentElement();
  void PutvalidateOnParse(bool validate);
  void PutresolveExternals(bool resolve);
  void PutpreserveWhiteSpace(bool preserve);
  void Putasync(bool async);
  bool load(const std::string& path);
  bool loadXML(const std::string& xml);

 protected:
  ~IXMLDOMDocument() = default;
};

class IXMLDOMDocument2 : public IXMLDOMDocument {
 public:
  static constexpr IID iid = {
      0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

  virtual HRESULT raw_setProperty(const std::string& name, const std::string& value) = 0;

  void setProperty(const std::string& name, const std::string& value);

 protected:
  ~IXMLDOMDocument2() = default;
};
using IXMLDOMDocument2Ptr = ComPtr<IXMLDOMDocument2>;

constexpr CLSID CLSID_FreeThreadedDOMDocument40 = {
    0x88d969c1, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};

// The settings that the generator loads its sample with and generated
// parsers load their documents with: not validated, nothing outside the
// document read, no blank text, loaded at once, selections in XPath. Raises
// _com_error when the document refuses one.
void ApplyLoadSettings(const IXMLDOMDocument2Ptr& document);

// The class factory of the DOM document, as the class table holds it.
HRESULT CreateFreeThreadedDomDocument(const IID& iid, void** object);
