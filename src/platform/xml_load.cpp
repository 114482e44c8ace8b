#include <fcntl.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/sax_events.h"
#include "platform/xml_stream.h"
#include "platform/xml_tree.h"

namespace {

void InitLibxml() {
  static const bool done = [] {
    xmlInitParser();
    return true;
  }();
  (void)done;
}

// What a report of libxml2 means for the load. Well-formedness errors (all
// fatal), namespace errors, cut texts and other limits fail it; validity
// reports and warnings do not, as the DOM does not validate while it loads.
bool FailsTheLoad(ReportedError error) {
  if (!error || error->level <= XML_ERR_WARNING) return false;
  if (error->level == XML_ERR_FATAL) return true;
  if (error->code >= XML_DTD_ATTRIBUTE_DEFAULT && error->code < XML_HTML_STRUCURE_ERROR)
    return false;  // a validity constraint, whatever the domain that reports it
  switch (error->domain) {
    case XML_FROM_VALID:
    case XML_FROM_DTD:
      return error->code == XML_ERR_NO_MEMORY;
    case XML_FROM_PARSER:
      // libxml2 makes an undeclared entity fatal where XML forbids it, and
      // reports it as this error where XML allows it. A system literal that
      // is no URI breaks no well-formedness constraint.
      return error->code != XML_WAR_UNDECLARED_ENTITY && error->code != XML_ERR_INVALID_URI;
    default:  // namespaces, memory, encodings, input
      return true;
  }
}

// An attribute value past libxml2's bound, written out or from entities.
bool IsAttributeTooLong(ReportedError error) {
  return error && error->message && std::strstr(error->message, "AttValue length too long");
}

// libxml2 2.9 reports a text past its limit as a lack of memory too, and
// follows an attribute value past its limit with one; those are limits of
// the document.
bool IsLackOfMemory(ReportedError error, bool attributeTooLong) {
  if (!error || error->code != XML_ERR_NO_MEMORY || attributeTooLong) return false;
  const char* message = error->message ? error->message : "";
  return !std::strstr(message, "huge text node") && !std::strstr(message, "overflow prevented");
}

// The load in progress on this thread. libxml2 hands some callbacks a parser
// context of its own (the one it reads an entity's text with), so they find
// the load here rather than through their context.
struct Load {
  explicit Load(xmlParserCtxtPtr parser) : parser(parser), sax(*parser->sax) {}

  xmlParserCtxtPtr parser;
  xmlSAXHandler sax;  // the callbacks that ours wrap
  bool failed = false;
  StreamFailure failure;     // the first report that failed the load
  bool outOfMemory = false;  // which fails the load as std::bad_alloc
  bool attributeTooLong = false;
  // Under standalone="yes", each general entity declared so far: true once
  // a declaration of it stood outside every parameter entity.
  std::unordered_map<std::string, bool> declaredOutsideParameterEntity;
};

thread_local Load* t_load = nullptr;

// The text of libxml2's report, without the line end it ends with.
std::string MessageOf(ReportedError error) {
  std::string message = error->message ? error->message : "not well-formed";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

// libxml2 2.9 reads an entity's text with a parser of its own, later ones
// as another input of the document's parser; either way the report's
// position is one in that text.
bool IsInEntity(ReportedError error, xmlParserCtxtPtr documentParser) {
  return error->ctxt && (error->ctxt != documentParser || documentParser->inputNr > 1);
}

#ifdef XML_MAX_LOOKUP_LIMIT
constexpr std::size_t kLookupLimit = XML_MAX_LOOKUP_LIMIT;
#else
constexpr std::size_t kLookupLimit = 10000000;  // as libxml2 2.9 defines it
#endif

// A bound that libxml2 reports in its own words is told with its figure.
std::string BoundMessageOf(ReportedError error) {
  if (IsAttributeTooLong(error))
    return "an attribute value is longer than " + std::to_string(kMaxTextLength) +
           " bytes, libxml2's bound";
  std::string message = MessageOf(error);
  // libxml2 also refuses a start tag longer than it looks ahead, and so a
  // long attribute value in it: 2.9 in these words, later ones in others
  // that advise an option which would lift every bound.
  for (const char* words : {"Huge input lookup", "Buffer size limit exceeded"}) {
    if (message.find(words) != std::string::npos)
      message = "markup longer than " + std::to_string(kLookupLimit) + " bytes, libxml2's bound";
  }
  return message;
}

StreamFailure FailureOf(ReportedError error, xmlParserCtxtPtr documentParser) {
  const std::string message = BoundMessageOf(error);
  if (!IsInEntity(error, documentParser)) return {error->line, error->int2, message};
  const TextPosition reference = DocumentPosition(documentParser);
  return {reference.line, reference.column, message};
}

void RecordError(void*, ReportedError error) {
  if (!t_load) return;
  if (IsAttributeTooLong(error)) t_load->attributeTooLong = true;
  if (IsLackOfMemory(error, t_load->attributeTooLong)) t_load->outOfMemory = true;
  if (!FailsTheLoad(error)) return;
  if (!t_load->failed) t_load->failure = FailureOf(error, t_load->parser);
  t_load->failed = true;
}

void IgnoreGenericError(void*, const char*, ...) {}

// With entities expanded, libxml2 reports only a reference to an entity that
// is declared nowhere, in a document where that is allowed: it has no text.
void IgnoreUndeclaredReference(void*, const xmlChar*) {}

bool IsGeneralEntity(int type) {
  return type == XML_INTERNAL_GENERAL_ENTITY || type == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
         type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY;
}

// libxml2 reads an internal entity's text again at each use and then turns
// a CR in it into a line feed, though that CR came from a reference such as
// `&#13;` and not from a line end of the file. Stored as that reference, it
// stays a CR. Only where the text has no markup: inside a tag, a comment or
// a CDATA section the reference would not stand for the character.
std::string KeepCarriageReturns(const char* content) {
  std::string kept;
  for (const char* c = content; *c; ++c) {
    if (*c == '\r') {
      kept += "&#13;";
    } else {
      kept += *c;
    }
  }
  return kept;
}

void DeclareEntity(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                   const xmlChar* systemId, xmlChar* content) {
  auto parser = static_cast<xmlParserCtxtPtr>(context);
  if (IsGeneralEntity(type) && t_load->parser->standalone == 1) {
    // The internal subset is the document's only input unless a parameter
    // entity is being expanded.
    bool& outside = t_load->declaredOutsideParameterEntity[reinterpret_cast<const char*>(name)];
    outside = outside || parser->inputNr <= 1;
  }
  const char* text = reinterpret_cast<const char*>(content);
  if (type == XML_INTERNAL_GENERAL_ENTITY && text && std::strchr(text, '\r') &&
      !std::strchr(text, '<')) {
    std::string kept = KeepCarriageReturns(text);
    t_load->sax.entityDecl(context, name, type, publicId, systemId,
                           reinterpret_cast<xmlChar*>(&kept[0]));
    return;
  }
  t_load->sax.entityDecl(context, name, type, publicId, systemId, content);
}

// Under standalone="yes" a reference in the document must name an entity
// declared outside parameter entities (XML's "Entity Declared" constraint).
// libxml2 counts any declaration, and looks an entity that is not given to
// it up again itself, so the load is failed here.
xmlEntityPtr FindEntity(void* context, const xmlChar* name) {
  auto parser = static_cast<xmlParserCtxtPtr>(context);
  xmlEntityPtr entity = t_load->sax.getEntity(context, name);
  if (entity && entity->etype != XML_INTERNAL_PREDEFINED_ENTITY && parser->inSubset == 0 &&
      t_load->parser->standalone == 1) {
    const auto declared =
        t_load->declaredOutsideParameterEntity.find(reinterpret_cast<const char*>(name));
    if (declared != t_load->declaredOutsideParameterEntity.end() && !declared->second)
      t_load->failed = true;
  }
  return entity;
}

#if LIBXML_VERSION >= 21400
xmlParserErrors RefuseResource(void*, const char*, const char*, xmlResourceType,
                               xmlParserInputFlags, xmlParserInputPtr* input) {
  *input = nullptr;
  return XML_IO_ENOENT;
}
#else
// A parameter entity referenced in the internal subset may declare any
// entity, read or not: XML then allows a reference to an entity declared
// nowhere. Before 2.14 libxml2 notes such a reference only once it has read
// the entity, so it is noted here, where the entity is refused.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr parser) {
  if (parser && parser->inSubset == 1) parser->hasPErefs = 1;
  return nullptr;
}

// Before 2.14 libxml2 asks a process-wide loader for parameter entities, so
// the refusing one is installed while any load runs, on any thread, and the
// previous one comes back after the last.
class RefusingLoaderScope {
 public:
  RefusingLoaderScope() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (loads_++ == 0) {
      previous_ = xmlGetExternalEntityLoader();
      xmlSetExternalEntityLoader(RefuseExternalEntity);
    }
  }
  ~RefusingLoaderScope() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--loads_ == 0) xmlSetExternalEntityLoader(previous_);
  }
  RefusingLoaderScope(const RefusingLoaderScope&) = delete;
  RefusingLoaderScope& operator=(const RefusingLoaderScope&) = delete;

 private:
  static std::mutex mutex_;
  static int loads_;
  static xmlExternalEntityLoader previous_;
};

std::mutex RefusingLoaderScope::mutex_;
int RefusingLoaderScope::loads_ = 0;
xmlExternalEntityLoader RefusingLoaderScope::previous_ = nullptr;
#endif

#if LIBXML_VERSION < 21300
// Before 2.13 some reports, of encodings or of a parser that could not be
// made for one, reach only this thread's handlers, which print them by
// default; they are this load's meanwhile.
class ThreadErrorScope {
 public:
  ThreadErrorScope()
      : structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext),
        generic_(xmlGenericError),
        genericContext_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(nullptr, RecordError);
    xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
  }
  ~ThreadErrorScope() {
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
    xmlSetGenericErrorFunc(genericContext_, generic_);
  }
  ThreadErrorScope(const ThreadErrorScope&) = delete;
  ThreadErrorScope& operator=(const ThreadErrorScope&) = delete;

 private:
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
  xmlGenericErrorFunc generic_;
  void* genericContext_;
};
#endif

// Puts the caller's content callbacks into the parser.
void UseContentCallbacks(xmlSAXHandlerPtr sax, const xmlSAXHandler& content) {
  sax->startElementNs = content.startElementNs;
  sax->endElementNs = content.endElementNs;
  sax->characters = content.characters;
  sax->cdataBlock = content.cdataBlock;
  sax->comment = content.comment;
  sax->processingInstruction = content.processingInstruction;
}

// Puts the load's callbacks into the parser and makes the load this thread's
// own until it ends.
class LoadScope {
 public:
  explicit LoadScope(xmlParserCtxtPtr parser) : load_(parser), outer_(t_load) {
    xmlSAXHandlerPtr sax = parser->sax;
    sax->reference = IgnoreUndeclaredReference;
    sax->entityDecl = DeclareEntity;
    sax->getEntity = FindEntity;
    // Whatever the process-wide default, libxml2 drops no white space itself:
    // it would take some off the start of a text.
    sax->ignorableWhitespace = sax->characters;
#if LIBXML_VERSION >= 21300
    xmlCtxtSetErrorHandler(parser, RecordError, nullptr);
#else
    sax->serror = RecordError;
#endif
#if LIBXML_VERSION >= 21400
    xmlCtxtSetResourceLoader(parser, RefuseResource, nullptr);
#endif
    t_load = &load_;
  }
  ~LoadScope() { t_load = outer_; }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

  bool Failed() const { return load_.failed; }
  const StreamFailure& Failure() const { return load_.failure; }
  bool OutOfMemory() const { return load_.outOfMemory; }

 private:
  Load load_;
  Load* outer_;
#if LIBXML_VERSION < 21400
  RefusingLoaderScope refusing_;
#endif
};

// Options that keep libxml2 from reading anything outside the document, where
// this libxml2 has them.
int ProtectingOptions() {
  int options = 0;
#if LIBXML_VERSION >= 21300
  options |= XML_PARSE_NO_XXE;
#endif
#if LIBXML_VERSION >= 21400
  options |= XML_PARSE_NO_SYS_CATALOG;
#endif
  return options;
}

}  // namespace

// libxml2 would read an external subset to validate against it; that is
// never read, so a document that needs one is never valid.
bool IsValid(xmlDocPtr document) {
  const xmlDtd* dtd = document->intSubset;
  if (!dtd) return true;
  if (dtd->SystemID || dtd->ExternalID) return false;
  std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> validator(xmlNewValidCtxt(),
                                                                       xmlFreeValidCtxt);
  if (!validator) throw std::bad_alloc();
  validator->error = IgnoreGenericError;
  validator->warning = IgnoreGenericError;
#if LIBXML_VERSION < 21300
  const ThreadErrorScope errors;
#endif
  return xmlValidateDocument(validator.get(), document) == 1;
}

namespace {

// The document's file, read in large blocks: libxml2 asks for about 4 KB at
// a time, and a system call per 4 KB costs a large document much of its
// read time.
class FileInput {
 public:
  // A directory opens, and then reads as nothing or fails to read.
  explicit FileInput(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat status {};
    if (fd_ < 0) {
      openError_ = errno;
    } else if (fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
      openError_ = S_ISDIR(status.st_mode) ? EISDIR : errno;
      close(fd_);
      fd_ = -1;
    } else if (S_ISREG(status.st_mode)) {
      // A small file in a block of its size, which malloc keeps at hand.
      const auto size = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 1;
      blockSize_ = std::clamp(size, kSmallestBlock, kBlock);
    }
  }
  ~FileInput() {
    if (fd_ >= 0) close(fd_);
  }
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;
  bool IsOpen() const { return fd_ >= 0; }
  // Why the file is not open.
  int OpenError() const { return openError_; }

  // libxml2's read callback: up to `length` bytes, 0 at the end, -1 on failure.
  static int Read(void* context, char* buffer, int length) {
    return static_cast<FileInput*>(context)->Take(buffer, static_cast<std::size_t>(length));
  }

 private:
  static constexpr std::size_t kBlock = 256 * 1024;
  static constexpr std::size_t kSmallestBlock = 4096;

  int Take(char* buffer, std::size_t length) {
    if (next_ == end_) {
      const int got = Refill();
      if (got <= 0) return got;
    }
    const std::size_t taken = std::min(length, end_ - next_);
    std::memcpy(buffer, block_.get() + next_, taken);
    next_ += taken;
    return static_cast<int>(taken);
  }

  // The bytes read into the block: 0 at the end of the file, -1 on failure.
  int Refill() {
    if (!block_) block_.reset(new char[blockSize_]);
    ssize_t got;
    do {
      got = read(fd_, block_.get(), blockSize_);
    } while (got < 0 && errno == EINTR);
    next_ = 0;
    end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return got < 0 ? -1 : static_cast<int>(got);
  }

  int fd_;
  int openError_ = 0;
  std::size_t blockSize_ = kBlock;
  std::unique_ptr<char[]> block_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

// Parses the opened file with the options given.
xmlDocPtr ReadInput(xmlParserCtxtPtr parser, FileInput& file, const std::string& path,
                    int options) {
  return xmlCtxtReadIO(parser, FileInput::Read, nullptr, &file, path.c_str(), nullptr, options);
}

using ParserPtr = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;

// A parser with the callbacks that it was made with.
struct KeptParser {
  ParserPtr parser{nullptr, xmlFreeParserCtxt};
  xmlSAXHandler callbacks{};
  bool inUse = false;
};

// The parser of a read. A stream that keeps nothing of libxml2's takes the
// one that the thread kept from its last such read, which libxml2 resets
// for the next document instead of making one anew, unless a read on this
// thread (a reader's callback reading another document) uses it. It is kept
// again after a read that went through, while its name dictionary, which a
// reset keeps, stays small. A tree's load, one a run, makes its own.
class ParserLease {
 public:
  // Once libxml2 is set up, and after the thread's error handlers are ours.
  explicit ParserLease(bool kept) {
    thread_local KeptParser threadParser;
    lease_ = kept && !threadParser.inUse ? &threadParser : &own_;
    if (!lease_->parser) {
      lease_->parser.reset(xmlNewParserCtxt());
      if (!lease_->parser) throw std::bad_alloc();
      lease_->callbacks = *lease_->parser->sax;
    }
    *lease_->parser->sax = lease_->callbacks;  // a load's own replace some
    lease_->inUse = true;
  }
  ~ParserLease() {
    constexpr int kMostKeptNames = 20000;
    lease_->inUse = false;
    if (!keep_ || xmlDictSize(lease_->parser->dict) > kMostKeptNames) lease_->parser.reset();
  }
  ParserLease(const ParserLease&) = delete;
  ParserLease& operator=(const ParserLease&) = delete;

  xmlParserCtxtPtr get() const { return lease_->parser.get(); }
  void KeepForNextRead() { keep_ = true; }

 private:
  KeptParser own_;
  KeptParser* lease_;
  bool keep_ = false;
};

// Entities are expanded and the network is never used, as for the DOM.
constexpr int kStreamOptions = XML_PARSE_NOENT | XML_PARSE_NONET;

// A report that fails the load fails it also when the parser still returns a
// document (it does so when it cuts an over-long text). A lack of memory
// raises std::bad_alloc. `read` runs the parser on its input with the
// options it is given. The document that libxml2 still makes holds only the
// DTD; it goes to `dtd`.
template <class Read>
bool Stream(Read read, const xmlSAXHandler& content, void* user, StreamFailure& failure,
            Tree& dtd, bool keptParser) {
  InitLibxml();
#if LIBXML_VERSION < 21300
  const ThreadErrorScope errors;
#endif
  ParserLease lease(keptParser);
  const xmlParserCtxtPtr parser = lease.get();
  UseContentCallbacks(parser->sax, content);
  parser->_private = user;
  const LoadScope load(parser);
  dtd = Tree(read(parser, kStreamOptions | ProtectingOptions()), xmlFreeDoc);
  if (load.OutOfMemory()) throw std::bad_alloc();
  if (parser->errNo == XML_ERR_USER_STOP) return false;
  if (!load.Failed() && parser->wellFormed) {
    lease.KeepForNextRead();
    return true;
  }
  failure = load.Failure();
  if (failure.message.empty())
    failure = {parser->input ? parser->input->line : 0, 0, "not well-formed"};
  return false;
}

// Opens the file itself, so that the refusing entity loader never stands
// between the parser and the document.
bool ReadFileStream(const std::string& path, const xmlSAXHandler& content, void* user,
                    StreamFailure& failure, Tree& dtd, bool keptParser) {
  FileInput file(path);
  if (!file.IsOpen()) {
    failure = {0, 0, std::strerror(file.OpenError())};
    return false;
  }
  return Stream(
      [&](xmlParserCtxtPtr parser, int all) { return ReadInput(parser, file, path, all); }, content,
      user, failure, dtd, keptParser);
}

bool ReadTextStream(std::string_view xml, const xmlSAXHandler& content, void* user,
                    StreamFailure& failure, Tree& dtd, bool keptParser) {
  if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    failure = {0, 0, "the text is too long"};
    return false;
  }
  return Stream(
      [&](xmlParserCtxtPtr parser, int all) {
        return xmlCtxtReadMemory(parser, xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                 all);
      },
      content, user, failure, dtd, keptParser);
}

}  // namespace

bool StreamFile(const std::string& path, const xmlSAXHandler& content, void* user,
                StreamFailure& failure, Tree& dtd) {
  return ReadFileStream(path, content, user, failure, dtd, false);
}

bool StreamText(std::string_view xml, const xmlSAXHandler& content, void* user,
                StreamFailure& failure, Tree& dtd) {
  return ReadTextStream(xml, content, user, failure, dtd, false);
}

unsigned long ConsumedBytes(xmlParserCtxtPtr parser) {
#if LIBXML_VERSION >= 21400
  const char* file = nullptr;
  int line = 0;
  int column = 0;
  unsigned long bytes = 0;
  return xmlCtxtGetInputPosition(parser, 0, &file, &line, &column, &bytes) == 0 ? bytes : 0;
#else
  const long bytes = xmlByteConsumed(parser);
  return bytes > 0 ? static_cast<unsigned long>(bytes) : 0;
#endif
}

bool EntityExpansion::Add(xmlParserCtxtPtr documentParser, std::size_t length) {
  constexpr std::size_t kNodeCost = 5;  // as libxml2 counts a copy
  constexpr std::size_t kAmplification = 10;
  output_ += length + kNodeCost;
  if (output_ < XML_MAX_TEXT_LENGTH || output_ < kAmplification * consumed_) return true;
  consumed_ = ConsumedBytes(documentParser);
  return output_ < kAmplification * consumed_;
}

TextPosition DocumentPosition(xmlParserCtxtPtr documentParser) {
  const xmlParserInputPtr input =
      documentParser->inputNr > 0 ? documentParser->inputTab[0] : documentParser->input;
  if (!input) return {};
  return {input->line, input->col};
}

void SaxEvents::ThrowEntitiesTooLarge() const {
  throw LimitPassed{Where(), "the document's entities expand to more than ten times its size"};
}

void SaxEvents::ThrowTextTooLong() const {
  throw LimitPassed{Where(), "a text is longer than " + std::to_string(kMaxTextLength) +
                                 " bytes, libxml2's bound"};
}

void SaxEvents::Stop(xmlParserCtxtPtr parser) {
  stop_ = std::current_exception();
  xmlStopParser(parser);
  if (documentParser_ && documentParser_ != parser) xmlStopParser(documentParser_);
}

bool StreamFile(const std::string& path, const xmlSAXHandler& content, void* user,
                StreamFailure& failure) {
  Tree dtd;
  return ReadFileStream(path, content, user, failure, dtd, true);
}

bool StreamText(std::string_view xml, const xmlSAXHandler& content, void* user,
                StreamFailure& failure) {
  Tree dtd;
  return ReadTextStream(xml, content, user, failure, dtd, true);
}
