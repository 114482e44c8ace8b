/*
 * Reads a file or an in-memory text into the caller's struct. Both entry points give a reader the
 * binding's table and the root to fill, let the stream drive it through its handler, then pass the
 * outcome to Finish.
 */
#include "tessaform_binding.h"

#include <utility>

#include "platform/xml_stream.h"
#include "typed_reader.h"

namespace tessaform {
namespace {

std::string Describe(int line, int column, const std::string& path, const std::string& message) {
  if (line == 0) return message;
  std::string where = "line " + std::to_string(line) + ", column " + std::to_string(column);
  if (!path.empty()) where += ", in " + path;
  return where + ": " + message;
}

}  // namespace

// The base is initialized before the members, so Describe reads `path` before it is moved into
// path_.
ReadError::ReadError(int line, int column, std::string path, const std::string& message)
    : std::runtime_error(Describe(line, column, path, message)),
      line_(line),
      column_(column),
      path_(std::move(path)) {}

namespace detail {

void ReadFile(const std::string& path, const RootTable& table, void* root,
              const ReadOptions& options, const RecordStream* stream) {
  reading::Reader reader(table, root, options, stream, BytesOfFile, SizeOfFile, &path);
  StreamFailure failure;
  const bool complete = StreamFile(path, reading::Reader::Handler(), &reader, failure);
  // Runs whether or not the stream completed: nothing here looks at `complete` or `failure`
  // itself.
  reader.Finish(complete, failure, path);
}

void ReadText(std::string_view xml, const RootTable& table, void* root, const ReadOptions& options,
              const RecordStream* stream) {
  // `&xml` points to this function's own parameter, which outlives the local reader.
  reading::Reader reader(table, root, options, stream, BytesOfText, SizeOfText, &xml);
  StreamFailure failure;
  const bool complete = StreamText(xml, reading::Reader::Handler(), &reader, failure);
  reader.Finish(complete, failure, "the text");
}

}  // namespace detail
}  // namespace tessaform
