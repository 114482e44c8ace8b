/*
 * Runs the generator with its dump going to a memory stream and its files to a map, and returns
 * both.
 */
#include "support/captured_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "driver/output.h"

namespace {

// A stream into memory, whose bytes are read once it is closed.
class MemoryStream {
 public:
  MemoryStream() : stream_(open_memstream(&bytes_, &size_)) {}
  ~MemoryStream() {
    if (stream_) std::fclose(stream_);
    std::free(bytes_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::FILE* stream() const { return stream_; }

  std::string Close() {
    // Closing flushes the stream and settles bytes_ and size_, so they are read only afterwards.
    // The null pointer then keeps the destructor from closing it twice.
    std::fclose(stream_);
    stream_ = nullptr;
    return std::string(bytes_, size_);
  }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

}  // namespace

CapturedRun RunCaptured(TreeWalk& walk, const IXMLDOMDocument2Ptr& document,
                        const std::string& samplePath) {
  CapturedRun run;
  MemoryStream dumped;
  {
    // The inner block ends `out` before Close closes the stream it was given.
    StandardOutput out(dumped.stream());
    RunOnDocument(walk, document, samplePath, {out, [&run](const GeneratedFile& file) {
                                                 run.files[file.name] = file.content;
                                               }});
  }
  run.dump = dumped.Close();
  return run;
}
