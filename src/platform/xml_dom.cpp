/*
 * Serves the DOM's COM-style interfaces over a loaded compact tree. DomDocument loads a tree and
 * holds it; DomNode and DomNodeList pair handles with a shared reference to that tree, so they
 * outlive the document's next load. Reads go through DomNodeHandle, which refers either to a
 * compact node or to a libxml2 node that has no compact counterpart, such as a declaration in the
 * DTD. Selections hand the query to SelectAll or SelectFirst and wrap the handles that come back.
 * The wrapper methods near the end call the HRESULT methods and turn a failure into an exception.
 */
#include "platform/xml_dom.h"

#include <libxml/tree.h>

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/compact_tree.h"
#include "platform/xml_tree.h"

namespace {

const char* AsText(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// libxml2's nodes: those that the compact tree does not hold.

DOMNodeType LibxmlNodeType(const xmlNode* node) {
  switch (node->type) {
    // A DTD has libxml2's own number 14, beyond the DOM's twelve node types, so it cannot be cast
    // like those below.
    case XML_DTD_NODE:
      return NODE_DOCUMENT_TYPE;
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_ENTITY_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DOCUMENT_FRAG_NODE:
    case XML_NOTATION_NODE:
      return static_cast<DOMNodeType>(node->type);  // the same numbers
    // The element, attribute and entity declarations among a DTD's children end up here.
    default:
      return NODE_INVALID;
  }
}

std::string LibxmlNodeName(const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
      // Only a namespace with a prefix adds one to the name; a default namespace leaves the local
      // name alone.
      if (node->ns && node->ns->prefix)
        return std::string(AsText(node->ns->prefix)) + ':' + AsText(node->name);
      return AsText(node->name);
    case XML_TEXT_NODE:
      return "#text";
    case XML_CDATA_SECTION_NODE:
      return "#cdata-section";
    case XML_COMMENT_NODE:
      return "#comment";
    case XML_DOCUMENT_NODE:
      return "#document";
    case XML_DOCUMENT_FRAG_NODE:
      return "#document-fragment";
    default:  // a processing instruction's target, an entity's name
      return AsText(node->name);
  }
}

// Text, CDATA sections, comments and processing instructions hold their text
// themselves; for other nodes it is made from their descendants.
bool LibxmlHoldsOwnText(const xmlNode* node) {
  switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return true;
    default:
      return false;
  }
}

std::string LibxmlNodeText(const xmlNode* node) {
  if (LibxmlHoldsOwnText(node)) return AsText(node->content);
  // xmlNodeGetContent returns a buffer that the caller must free, or null, which AsText turns into
  // an empty string.
  std::unique_ptr<xmlChar, decltype(xmlFree)> text(xmlNodeGetContent(node), xmlFree);
  return AsText(text.get());
}

// The compact tree's nodes.

DOMNodeType CompactNodeType(const CompactNode* node) {
  switch (node->kind) {
    case CompactKind::kDocument:
      return NODE_DOCUMENT;
    case CompactKind::kDocumentType:
      return NODE_DOCUMENT_TYPE;
    case CompactKind::kElement:
      return NODE_ELEMENT;
    case CompactKind::kText:
      return NODE_TEXT;
    case CompactKind::kCdata:
      return NODE_CDATA_SECTION;
    case CompactKind::kComment:
      return NODE_COMMENT;
    case CompactKind::kInstruction:
      return NODE_PROCESSING_INSTRUCTION;
  }
  return NODE_INVALID;
}

std::string CompactNodeName(const CompactNode* node) {
  switch (node->kind) {
    case CompactKind::kDocument:
      return "#document";
    case CompactKind::kText:
      return "#text";
    case CompactKind::kCdata:
      return "#cdata-section";
    case CompactKind::kComment:
      return "#comment";
    case CompactKind::kDocumentType:
    case CompactKind::kElement:
    case CompactKind::kInstruction:
      break;
  }
  return std::string(node->name->written, node->name->writtenLength);
}

// The text and CDATA below `node`, in document order.
void AppendDescendantText(const CompactNode* node, std::string& text) {
  // Comments and processing instructions add nothing: for <a>x<!--y--><b>z</b></a> the text of a
  // is "xz". The recursion goes as deep as the elements are nested.
  for (const CompactNode* child = node->firstChild; child; child = child->nextSibling) {
    if (child->IsText()) {
      text.append(child->text, child->textLength);
    } else if (child->kind == CompactKind::kElement) {
      AppendDescendantText(child, text);
    }
  }
}

std::string CompactNodeText(const CompactNode* node) {
  if (node->HoldsOwnText()) return std::string(node->text, node->textLength);
  // The usual value, a lone text, needs no buffer that grows.
  const CompactNode* only = node->firstChild;
  if (only && !only->nextSibling && only->IsText()) return std::string(only->text, only->textLength);
  std::string text;
  AppendDescendantText(node, text);
  return text;
}

std::string NodeText(DomNodeHandle node) {
  return node.Compact() ? CompactNodeText(node.Compact()) : LibxmlNodeText(node.Libxml());
}

// Hands `value` out through `out`, as a property read of the interface does.
template <class Out, class Value>
HRESULT HandOut(Out* out, Value&& value) {
  // The caller has computed `value` before this check, so a null `out` saves no work; it only
  // changes the result.
  if (!out) return E_POINTER;
  *out = std::forward<Value>(value);
  return S_OK;
}

class DomNodeList;

// Declared ahead because DomNode's methods call them, while their definitions need DomNode and
// DomNodeList complete.
HRESULT SelectNodeList(const CompactTree& tree, DomNodeHandle context, const std::string& query,
                       IXMLDOMNodeList** out);
HRESULT SelectSingleNode(const CompactTree& tree, DomNodeHandle context, const std::string& query,
                         IXMLDOMNode** out);

// One node as a COM object. Navigation makes a new object on each call, so reading the same child
// twice gives two objects with equal handles; object addresses do not identify nodes.
class DomNode final : public ComObject<IXMLDOMElement> {
 public:
  DomNode(CompactTree tree, DomNodeHandle node) : tree_(std::move(tree)), node_(node) {}

  // Hands out a new reference to `node` of `tree`, or null when there is no node.
  template <class Interface>
  static HRESULT Wrap(const CompactTree& tree, DomNodeHandle node, Interface** out) {
    // A missing node is a success with a null `*out`, as at the end of a sibling chain; callers
    // that want S_FALSE for it must choose that themselves. Only a failed allocation for an
    // existing node gives E_OUTOFMEMORY.
    if (!out) return E_POINTER;
    *out = node ? new (std::nothrow) DomNode(tree, node) : nullptr;
    return node && !*out ? E_OUTOFMEMORY : S_OK;
  }

  HRESULT QueryInterface(const IID& requested, void** object) override {
    // The class implements IXMLDOMElement for every kind of node, so the node's type has to be
    // checked here before a caller may see it as an element.
    return Answer(requested == IUnknown::iid || requested == IXMLDOMNode::iid ||
                      (requested == IXMLDOMElement::iid && node_.GetnodeType() == NODE_ELEMENT),
                  object);
  }

  HRESULT get_nodeName(std::string* name) override { return HandOut(name, node_.GetnodeName()); }
  HRESULT get_nodeType(DOMNodeType* type) override { return HandOut(type, node_.GetnodeType()); }
  HRESULT get_firstChild(IXMLDOMNode** child) override {
    return Wrap(tree_, node_.GetfirstChild(), child);
  }
  HRESULT get_nextSibling(IXMLDOMNode** sibling) override {
    return Wrap(tree_, node_.GetnextSibling(), sibling);
  }
  HRESULT get_text(std::string* text) override { return HandOut(text, NodeText(node_)); }
  HRESULT raw_hasChildNodes(bool* hasChildren) override {
    return HandOut(hasChildren, node_.hasChildNodes());
  }
  HRESULT raw_selectNodes(const std::string& query, IXMLDOMNodeList** nodes) override {
    return SelectNodeList(tree_, node_, query, nodes);
  }
  HRESULT raw_selectSingleNode(const std::string& query, IXMLDOMNode** node) override {
    return SelectSingleNode(tree_, node_, query, node);
  }
  HRESULT get_handle(DomNodeHandle* handle) override { return HandOut(handle, node_); }
  // The tree as an owner without a type. Pointers from DomNodeHandle::PeekText lead into what the
  // tree owns, and holding this keeps them valid after the node object is released.
  HRESULT get_textStorage(std::shared_ptr<const void>* storage) override {
    return HandOut(storage, tree_);
  }

 private:
  CompactTree tree_;  // nodes keep their tree alive, also past a new load
  DomNodeHandle node_;
};


// The result of one selection, fixed when it was made. The handles are plain pointers into the
// tree, so the list must hold the tree as well.
class DomNodeList final : public ComObject<IXMLDOMNodeList> {
 public:
  DomNodeList(CompactTree tree, std::vector<DomNodeHandle> nodes)
      : tree_(std::move(tree)), nodes_(std::move(nodes)) {}

  HRESULT QueryInterface(const IID& requested, void** object) override {
    return Answer(requested == IUnknown::iid || requested == IXMLDOMNodeList::iid, object);
  }

  HRESULT get_length(long* length) override {
    return HandOut(length, static_cast<long>(nodes_.size()));
  }
  HRESULT get_item(long index, IXMLDOMNode** node) override {
    // With three nodes, index 2 is the last one inside; 3 and -1 are both outside and give a null
    // node with S_FALSE. A null `node` argument still yields E_POINTER, since S_FALSE replaces
    // nothing but S_OK.
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < nodes_.size();
    const HRESULT hr = DomNode::Wrap(
        tree_, inside ? nodes_[static_cast<std::size_t>(index)] : DomNodeHandle(), node);
    return hr == S_OK && !inside ? S_FALSE : hr;
  }

 private:
  CompactTree tree_;
  std::vector<DomNodeHandle> nodes_;
};

// An unloaded document selects nothing, whatever the query. XPath's own tree
// is made on first need, which may run out of memory.
HRESULT SelectNodeList(const CompactTree& tree, DomNodeHandle context, const std::string& query,
                       IXMLDOMNodeList** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::vector<DomNodeHandle> nodes;
  try {
    // Without a tree the vector stays empty and the caller still gets a list, of length 0, rather
    // than a null pointer.
    const HRESULT hr = tree ? SelectAll(*tree, context, query, nodes) : S_OK;
    if (Failed(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *out = new (std::nothrow) DomNodeList(tree, std::move(nodes));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT SelectSingleNode(const CompactTree& tree, DomNodeHandle context, const std::string& query,
                         IXMLDOMNode** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  DomNodeHandle node;
  try {
    const HRESULT hr = tree ? SelectFirst(*tree, context, query, node) : S_OK;
    if (Failed(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // No match is S_FALSE with a null node, which sets it apart from a query that failed. An
  // unloaded document arrives here too.
  if (!node) return S_FALSE;
  return DomNode::Wrap(tree, node, out);
}

// The document object. Until a load succeeds `tree_` is null, and reads then answer as for an
// empty document: no children, empty text, no document element. A later load replaces `tree_` only
// here, so nodes and lists handed out before keep reading the old tree.
class DomDocument final : public ComObject<IXMLDOMDocument2> {
 public:
  HRESULT QueryInterface(const IID& requested, void** object) override {
    return Answer(requested == IUnknown::iid || requested == IXMLDOMNode::iid ||
                      requested == IXMLDOMDocument::iid || requested == IXMLDOMDocument2::iid,
                  object);
  }

  HRESULT get_nodeName(std::string* name) override { return HandOut(name, "#document"); }
  HRESULT get_nodeType(DOMNodeType* type) override { return HandOut(type, NODE_DOCUMENT); }
  HRESULT get_firstChild(IXMLDOMNode** child) override {
    return DomNode::Wrap(tree_, tree_ ? Top().GetfirstChild() : DomNodeHandle(), child);
  }
  // A document has no siblings, so the empty handle makes Wrap answer S_OK with null.
  HRESULT get_nextSibling(IXMLDOMNode** sibling) override {
    return DomNode::Wrap(tree_, DomNodeHandle(), sibling);
  }
  HRESULT get_text(std::string* text) override {
    return HandOut(text, tree_ ? NodeText(Top()) : "");
  }
  HRESULT raw_hasChildNodes(bool* hasChildren) override {
    return HandOut(hasChildren, tree_ && Top().hasChildNodes());
  }

  HRESULT raw_selectNodes(const std::string& query, IXMLDOMNodeList** nodes) override {
    // Top() is an empty handle while nothing is loaded; SelectNodeList looks at the tree first and
    // never passes that handle on.
    return SelectNodeList(tree_, Top(), query, nodes);
  }
  HRESULT raw_selectSingleNode(const std::string& query, IXMLDOMNode** node) override {
    return SelectSingleNode(tree_, Top(), query, node);
  }

  HRESULT get_handle(DomNodeHandle* handle) override { return HandOut(handle, Top()); }
  HRESULT get_textStorage(std::shared_ptr<const void>* storage) override {
    return HandOut(storage, tree_);
  }

  HRESULT get_documentElement(IXMLDOMElement** element) override {
    // DocumentElement returns an element or null, so the result can be handed out as
    // IXMLDOMElement without the type check that QueryInterface makes.
    return DomNode::Wrap(tree_, DomNodeHandle(tree_ ? tree_->DocumentElement() : nullptr),
                         element);
  }
  // Read only by Load: a change affects the next load and leaves the present tree alone.
  HRESULT put_validateOnParse(bool validate) override {
    validateOnParse_ = validate;
    return S_OK;
  }
  // Reading what lies outside the document is never offered.
  HRESULT put_resolveExternals(bool resolve) override { return resolve ? E_NOTIMPL : S_OK; }
  HRESULT put_preserveWhiteSpace(bool preserve) override {
    preserveWhiteSpace_ = preserve;
    return S_OK;
  }
  // Loading is always synchronous; the setting is accepted either way.
  HRESULT put_async(bool) override { return S_OK; }

  HRESULT raw_load(const std::string& path, bool* loaded) override {
    return Load([&] { return LoadCompactFile(path, preserveWhiteSpace_); }, loaded);
  }
  HRESULT raw_loadXML(const std::string& xml, bool* loaded) override {
    return Load([&] { return LoadCompactText(xml, preserveWhiteSpace_); }, loaded);
  }

  // Selections always speak XPath, so that is the one language accepted.
  HRESULT raw_setProperty(const std::string& name, const std::string& value) override {
    return name == "SelectionLanguage" && value == "XPath" ? S_OK : E_INVALIDARG;
  }

 private:
  DomNodeHandle Top() const { return DomNodeHandle(tree_ ? &tree_->Root() : nullptr); }

  // Validation reads libxml2's tree, made only for a document with a DTD.
  template <class LoadTree>
  HRESULT Load(LoadTree load, bool* loaded) {
    // A load that fails leaves the document empty and does not bring back the tree it held before.
    // Unreadable, malformed and invalid input all give S_FALSE with `*loaded` false; running out
    // of memory gives E_OUTOFMEMORY and leaves `*loaded` unwritten.
    if (!loaded) return E_POINTER;
    try {
      tree_ = load();
      // The order matters: HasDtd comes before Mirror, so a document without a DTD counts as valid
      // and never pays for a second tree here. A mirror made for validation stays with the tree,
      // and later calls of Mirror return the same one.
      if (tree_ && validateOnParse_ && tree_->HasDtd() && !IsValid(tree_->Mirror()))
        tree_ = nullptr;
    } catch (const std::bad_alloc&) {
      // If the loader itself threw, the assignment never took place and the previous tree is still
      // here, so it has to be dropped explicitly.
      tree_ = nullptr;
      return E_OUTOFMEMORY;
    }
    *loaded = tree_ != nullptr;
    return *loaded ? S_OK : S_FALSE;
  }

  CompactTree tree_;
  bool validateOnParse_ = true;
  bool preserveWhiteSpace_ = false;
};

}  // namespace

namespace {

// Keeps a parameter out of template deduction. For raw_load, `In` is const std::string& by the
// method's signature, while the argument alone would suggest std::string; the two would conflict,
// so only the signature may decide.
template <class T>
struct NotDeduced {
  using Type = T;
};

// The out value of a call of the interface, which raises _com_error naming
// `source` when the call fails.
template <class Self, class Out>
Out Read(Self* self, HRESULT (Self::*get)(Out*), const IID& source) {
  // Value-initialised, so that a pointer starts as null and a bool as false even if the method
  // succeeds without writing to it. The call through the member pointer is virtual and so reaches
  // DomNode's or DomDocument's override.
  Out value{};
  ThrowIfFailed((self->*get)(&value), source);
  return value;
}

template <class Self, class In, class Out>
Out Read(Self* self, HRESULT (Self::*get)(In, Out*), typename NotDeduced<In>::Type in,
         const IID& source) {
  Out value{};
  // `In` keeps the reference of the method's signature, so a query or an XML text passes through
  // without a copy.
  ThrowIfFailed((self->*get)(in, &value), source);
  return value;
}

}  // namespace

_bstr_t IXMLDOMNode::GetnodeName() { return _bstr_t(Read(this, &IXMLDOMNode::get_nodeName, iid)); }

DOMNodeType IXMLDOMNode::GetnodeType() { return Read(this, &IXMLDOMNode::get_nodeType, iid); }

IXMLDOMNodePtr IXMLDOMNode::GetfirstChild() {
  // The raw call hands out an object that already carries a reference for the caller, hence Adopt
  // on the result. A node without children gives a null pointer and raises nothing.
  return IXMLDOMNodePtr::Adopt(Read(this, &IXMLDOMNode::get_firstChild, iid));
}

IXMLDOMNodePtr IXMLDOMNode::GetnextSibling() {
  return IXMLDOMNodePtr::Adopt(Read(this, &IXMLDOMNode::get_nextSibling, iid));
}

_bstr_t IXMLDOMNode::Gettext() { return _bstr_t(Read(this, &IXMLDOMNode::get_text, iid)); }

bool IXMLDOMNode::hasChildNodes() { return Read(this, &IXMLDOMNode::raw_hasChildNodes, iid); }

IXMLDOMNodeListPtr IXMLDOMNode::selectNodes(const std::string& query) {
  return IXMLDOMNodeListPtr::Adopt(Read(this, &IXMLDOMNode::raw_selectNodes, query, iid));
}

IXMLDOMNodePtr IXMLDOMNode::selectSingleNode(const std::string& query) {
  // A query without a match returns a null pointer, which callers must test before use.
  return IXMLDOMNodePtr::Adopt(Read(this, &IXMLDOMNode::raw_selectSingleNode, query, iid));
}

DomNodeHandle IXMLDOMNode::Gethandle() { return Read(this, &IXMLDOMNode::get_handle, iid); }

std::shared_ptr<const void> IXMLDOMNode::GettextStorage() {
  return Read(this, &IXMLDOMNode::get_textStorage, iid);
}

// Leads a libxml2 node back to the compact node it mirrors, which the mirror records in
// `_private`; the libxml2 document itself leads to the compact root. Attributes and the DTD's
// declarations have no compact node, so their `_private` is null and the handle keeps the libxml2
// pointer. A null node makes an empty handle.
DomNodeHandle::DomNodeHandle(const _xmlNode* node) {
  const void* mirrored = node ? node->_private : nullptr;
  if (mirrored) {
    compact_ = static_cast<const CompactNode*>(mirrored);
  } else {
    libxml_ = node;
  }
}

// This and the reads below need a handle that holds a node: without a compact node they go
// straight to `libxml_`, which an empty handle leaves null.
std::string DomNodeHandle::GetnodeName() const {
  return compact_ ? CompactNodeName(compact_) : LibxmlNodeName(libxml_);
}

DOMNodeType DomNodeHandle::GetnodeType() const {
  return compact_ ? CompactNodeType(compact_) : LibxmlNodeType(libxml_);
}

bool DomNodeHandle::hasChildNodes() const { return static_cast<bool>(GetfirstChild()); }

// The DTD's declarations are libxml2's alone.
DomNodeHandle DomNodeHandle::GetfirstChild() const {
  // An attribute's children are text nodes that libxml2 made with the attribute, so these handles
  // stay on libxml2's side.
  if (!compact_) return DomNodeHandle(libxml_->children);
  if (compact_->kind == CompactKind::kDocumentType) return DomNodeHandle(compact_->dtd->children);
  return DomNodeHandle(compact_->firstChild);
}

DomNodeHandle DomNodeHandle::GetnextSibling() const {
  // For an attribute, libxml2's next link leads to the element's next attribute. A compact node's
  // sibling is found without building the mirror.
  return compact_ ? DomNodeHandle(compact_->nextSibling) : DomNodeHandle(libxml_->next);
}

// Returns a pointer to the stored text, without a copy, and an empty string for nodes whose text
// would have to be gathered. For <a>x</a> it gives "" for a and "x" for the text below it, whereas
// get_text gives "x" for both.
const char* DomNodeHandle::PeekText() const {
  if (compact_) return compact_->HoldsOwnText() ? compact_->text : "";
  return LibxmlHoldsOwnText(libxml_) ? AsText(libxml_->content) : "";
}

long IXMLDOMNodeList::Getlength() { return Read(this, &IXMLDOMNodeList::get_length, iid); }

IXMLDOMNodePtr IXMLDOMNodeList::Getitem(long index) {
  return IXMLDOMNodePtr::Adopt(Read(this, &IXMLDOMNodeList::get_item, index, iid));
}

IXMLDOMElementPtr IXMLDOMDocument::GetdocumentElement() {
  // The pointer is null when no document is loaded.
  return IXMLDOMElementPtr::Adopt(Read(this, &IXMLDOMDocument::get_documentElement, iid));
}

bool IXMLDOMDocument::load(const std::string& path) {
  // False stands for input that could not be read, parsed or validated; running out of memory
  // raises instead.
  return Read(this, &IXMLDOMDocument::raw_load, path, iid);
}

bool IXMLDOMDocument::loadXML(const std::string& xml) {
  return Read(this, &IXMLDOMDocument::raw_loadXML, xml, iid);
}

void IXMLDOMDocument::PutvalidateOnParse(bool validate) {
  ThrowIfFailed(put_validateOnParse(validate), IXMLDOMDocument::iid);
}

void IXMLDOMDocument::PutresolveExternals(bool resolve) {
  // Passing true raises, because the document answers E_NOTIMPL to it.
  ThrowIfFailed(put_resolveExternals(resolve), IXMLDOMDocument::iid);
}

void IXMLDOMDocument::PutpreserveWhiteSpace(bool preserve) {
  ThrowIfFailed(put_preserveWhiteSpace(preserve), IXMLDOMDocument::iid);
}

void IXMLDOMDocument::Putasync(bool async) {
  ThrowIfFailed(put_async(async), IXMLDOMDocument::iid);
}

void IXMLDOMDocument2::setProperty(const std::string& name, const std::string& value) {
  // Raises for every pair except "SelectionLanguage" with "XPath".
  ThrowIfFailed(raw_setProperty(name, value), IXMLDOMDocument2::iid);
}

// To be called before loading, since Load reads the settings only at that moment. Validation is
// the one that differs from a new DomDocument, which starts with it on; the others repeat its
// initial state and matter for a document whose settings were changed.
void ApplyLoadSettings(const IXMLDOMDocument2Ptr& document) {
  document->PutvalidateOnParse(false);
  document->PutresolveExternals(false);
  document->PutpreserveWhiteSpace(false);
  document->Putasync(false);
  document->setProperty("SelectionLanguage", "XPath");
}

HRESULT CreateFreeThreadedDomDocument(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto* document = new (std::nothrow) DomDocument();
  if (!document) return E_OUTOFMEMORY;
  // QueryInterface takes a reference for the caller, and the Release after it gives up the one
  // from creation. If `iid` is refused, that was the only reference and the object goes away.
  HRESULT hr = document->QueryInterface(iid, object);
  document->Release();
  return hr;
}
