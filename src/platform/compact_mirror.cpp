// libxml2's tree of a compact tree, for XPath and validation: made node by
// node as libxml2's own SAX2 handlers would have made it, in the document
// that already holds the DTD.

#include <libxml/tree.h>

#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/compact_tree.h"

namespace {

const xmlChar* AsXml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

template <class T>
T* Made(T* made) {
  if (!made) throw std::bad_alloc();
  return made;
}

// Links by hand: xmlAddChild would merge a text with the text before it, and
// the DTD keeps the place it has among the document's children.
void Link(xmlNodePtr parent, xmlNodePtr child) {
  child->parent = parent;
  child->prev = parent->last;
  (parent->last ? parent->last->next : parent->children) = child;
  parent->last = child;
}

class MirrorBuilder {
 public:
  MirrorBuilder(xmlDocPtr libxml, std::unordered_map<const CompactNode*, xmlNodePtr>& mirrorOf)
      : libxml_(libxml), mirrorOf_(mirrorOf) {}

  // The document's children, each with what is below it; linked only once
  // all are made, so that a lack of memory leaves the document as it was.
  std::vector<xmlNodePtr> MakeTopLevel(const CompactNode& document) {
    std::size_t count = 0;
    for (const CompactNode* child = document.firstChild; child; child = child->nextSibling) ++count;
    std::vector<xmlNodePtr> made;
    made.reserve(count);
    try {
      for (const CompactNode* child = document.firstChild; child; child = child->nextSibling) {
        made.push_back(child->kind == CompactKind::kDocumentType ? DocumentType(child)
                                                                 : Make(child, nullptr));
      }
    } catch (const std::bad_alloc&) {
      for (xmlNodePtr node : made) {
        if (node->type != XML_DTD_NODE) xmlFreeNode(node);
      }
      throw;
    }
    return made;
  }

 private:
  xmlNodePtr DocumentType(const CompactNode* node) {
    auto* dtd = const_cast<xmlNodePtr>(node->dtd);
    Note(node, dtd);
    return dtd;
  }

  // Once linked, a node is freed with its parent.
  xmlNodePtr Make(const CompactNode* node, xmlNodePtr parent) {
    xmlNodePtr made = Made(NewNode(node));
    if (parent) Link(parent, made);
    try {
      Note(node, made);
      if (node->kind == CompactKind::kElement) Fill(node, made);
    } catch (const std::bad_alloc&) {
      if (!parent) xmlFreeNode(made);
      throw;
    }
    return made;
  }

  void Fill(const CompactNode* node, xmlNodePtr element) {
    Describe(node, element);
    for (const CompactNode* child = node->firstChild; child; child = child->nextSibling)
      Make(child, element);
  }

  xmlNodePtr NewNode(const CompactNode* node) {
    const int length = static_cast<int>(node->textLength);
    switch (node->kind) {
      case CompactKind::kElement:
        return xmlNewDocNode(libxml_, nullptr, AsXml(node->name->local), nullptr);
      case CompactKind::kText:
        return xmlNewDocTextLen(libxml_, AsXml(node->text), length);
      case CompactKind::kCdata:
        return xmlNewCDataBlock(libxml_, AsXml(node->text), length);
      case CompactKind::kComment:
        return xmlNewDocComment(libxml_, AsXml(node->text));
      case CompactKind::kInstruction:
        return xmlNewDocPI(libxml_, AsXml(node->name->written), AsXml(node->text));
      case CompactKind::kDocument:
      case CompactKind::kDocumentType:
        break;
    }
    throw std::bad_alloc();  // neither is ever a child of an element
  }

  void Note(const CompactNode* node, xmlNodePtr made) {
    mirrorOf_[node] = made;
    made->_private = const_cast<CompactNode*>(node);
  }

  // An element's namespace declarations, its namespace and its attributes,
  // in the order SAX2 gives them.
  void Describe(const CompactNode* node, xmlNodePtr element) {
    const CompactMarkup* markup = node->markup;
    for (std::uint32_t i = 0; markup && i < markup->namespaceCount; ++i)
      Declare(element, markup->namespaces[i]);
    if (node->name->uri) element->ns = xmlSearchNs(libxml_, element, AsXml(node->name->prefix));
    for (std::uint32_t i = 0; markup && i < markup->attributeCount; ++i) {
      const CompactAttribute& attribute = markup->attributes[i];
      xmlNsPtr ns = attribute.name->uri
                        ? xmlSearchNs(libxml_, element, AsXml(attribute.name->prefix))
                        : nullptr;
      // libxml2 registers an ID as it makes the attribute, as XPath's id()
      // needs.
      Made(xmlNewNsProp(element, ns, AsXml(attribute.name->local), AsXml(attribute.value)));
    }
  }

  // libxml2 makes no declaration of the prefix xml, which is bound already.
  void Declare(xmlNodePtr element, const CompactNamespace& declared) {
    xmlNsPtr ns = xmlNewNs(nullptr, AsXml(declared.uri), AsXml(declared.prefix));
    if (!ns) {
      if (declared.prefix && std::string_view(declared.prefix) == "xml") return;
      throw std::bad_alloc();
    }
    xmlNsPtr* last = &element->nsDef;
    while (*last) last = &(*last)->next;
    *last = ns;
  }

  xmlDocPtr libxml_;
  std::unordered_map<const CompactNode*, xmlNodePtr>& mirrorOf_;
};

}  // namespace

void BuildMirror(const CompactNode& document, xmlDocPtr libxml,
                 std::unordered_map<const CompactNode*, xmlNodePtr>& mirrorOf) {
  xmlNodePtr root = reinterpret_cast<xmlNodePtr>(libxml);
  try {
    mirrorOf[&document] = root;
    MirrorBuilder builder(libxml, mirrorOf);
    const std::vector<xmlNodePtr> topLevel = builder.MakeTopLevel(document);
    root->children = root->last = nullptr;
    for (xmlNodePtr node : topLevel) {
      node->next = node->prev = nullptr;
      Link(root, node);
    }
  } catch (const std::bad_alloc&) {
    mirrorOf.clear();
    throw;
  }
}
