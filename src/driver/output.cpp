/*
 * Gathers output in one block of kBlockSize bytes and hands it to the stdio stream when a part
 * does not fit or Flush is called. A short write sets failed_, which stays set, so later calls of
 * Flush report it too.
 */
#include "driver/output.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

StandardOutput::StandardOutput(std::FILE* stream)
    : stream_(stream), terminal_(isatty(fileno(stream)) == 1), block_(new char[kBlockSize]) {}

bool StandardOutput::Flush() {
  WriteOut({block_.get(), used_});
  used_ = 0;
  return std::fflush(stream_) == 0 && !failed_ && !std::ferror(stream_);
}

// Sends out the block, then the part itself when it would not fit either.
void StandardOutput::AppendLong(std::string_view part) {
  WriteOut({block_.get(), used_});
  used_ = 0;
  if (part.size() > kBlockSize) {
    WriteOut(part);
  } else {
    // The block was emptied just above, so a part of exactly kBlockSize bytes still fits.
    std::copy(part.begin(), part.end(), block_.get());
    used_ = part.size();
  }
}

void StandardOutput::WriteOut(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) failed_ = true;
}
