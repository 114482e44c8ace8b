#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>

#include "platform/xml_tree.h"

namespace {

// Nothing outside the document is ever read: no external DTD, no external
// entity, whatever the document asks for.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

void IgnoreGenericError(void*, const char*, ...) {}

// The context is the failure flag of the load in progress, or null.
void RecordStructuredError(void* context, ReportedError error) {
  if (context && error && error->level >= XML_ERR_ERROR) *static_cast<bool*>(context) = true;
}

void SetUpLibxml() {
  static const bool done = [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseExternalEntity);
    xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
    xmlSetStructuredErrorFunc(nullptr, RecordStructuredError);
    return true;
  }();
  (void)done;
}

bool IsBlank(const xmlChar* text) {
  for (; text && *text; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  }
  return true;
}

// Next node in document order after `node` and its subtree, or null when
// that leaves `top`.
xmlNodePtr NextOutside(xmlNodePtr node, xmlNodePtr top) {
  while (node != top && !node->next) node = node->parent;
  return node == top ? nullptr : node->next;
}

}  // namespace

// The parser keeps some white-space-only text, such as that between mixed
// content; none of it belongs to the tree.
void RemoveBlankText(xmlDocPtr document) {
  xmlNodePtr top = AsNode(document);
  xmlNodePtr node = top->children;
  while (node) {
    if (node->type == XML_TEXT_NODE && IsBlank(node->content)) {
      xmlNodePtr next = NextOutside(node, top);
      xmlUnlinkNode(node);
      xmlFreeNode(node);
      node = next;
    } else if (node->type == XML_ELEMENT_NODE && node->children) {
      node = node->children;
    } else {
      node = NextOutside(node, top);
    }
  }
}

bool IsValid(xmlDocPtr document) {
  if (!document->intSubset) return true;
  std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> validator(xmlNewValidCtxt(),
                                                                       xmlFreeValidCtxt);
  if (!validator) throw std::bad_alloc();
  validator->error = IgnoreGenericError;
  validator->warning = IgnoreGenericError;
  return xmlValidateDocument(validator.get(), document) == 1;
}

namespace {

int ReadFromFile(void* context, char* buffer, int length) {
  const int file = *static_cast<int*>(context);
  ssize_t got;
  do {
    got = read(file, buffer, static_cast<size_t>(length));
  } while (got < 0 && errno == EINTR);
  return static_cast<int>(got);
}

class FileHandle {
 public:
  explicit FileHandle(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int* Descriptor() { return &fd_; }
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Any error that the parser reports fails the load, also when it still
// returns a document (it does so when it cuts an over-long text). `read`
// runs the parser on its input.
template <class Read>
Tree Parse(Read read) {
  SetUpLibxml();
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(),
                                                                      xmlFreeParserCtxt);
  if (!parser) throw std::bad_alloc();
  bool failed = false;
  xmlSetStructuredErrorFunc(&failed, RecordStructuredError);
  Tree tree(read(parser.get()), xmlFreeDoc);
  xmlSetStructuredErrorFunc(nullptr, RecordStructuredError);
  if (failed || !parser->wellFormed) return nullptr;
  return tree;
}

}  // namespace

// Reads the file itself, so that the refusing entity loader never stands
// between the parser and the document.
Tree ParseFile(const std::string& path, int options) {
  FileHandle file(path);
  if (!file.IsOpen()) return nullptr;
  return Parse([&](xmlParserCtxtPtr parser) {
    return xmlCtxtReadIO(parser, ReadFromFile, nullptr, file.Descriptor(), path.c_str(), nullptr,
                         options);
  });
}

Tree ParseText(const std::string& xml, int options) {
  if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  return Parse([&](xmlParserCtxtPtr parser) {
    return xmlCtxtReadMemory(parser, xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                             options);
  });
}
