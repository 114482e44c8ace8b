/*
 * Replaces the named file and turns a nonzero error into a thrown const char* message.
 */
#include "emit/output_file.h"

#include "platform/file_replace.h"

namespace {

const char kWriteFailure[] = "Fail to write output file !";

}  // namespace

void WriteOutputFile(const std::string& name, const std::string& content) {
  if (ReplaceFile(name, content, Durability::kRegenerable).error != 0) throw kWriteFailure;
}
