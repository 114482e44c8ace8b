#pragma once

// Replacing a file whole, for the generator's files and for documents that
// generated code writes.

#include <string>

// How a replacement ended: `error` is 0, or the errno of the step that
// failed, and `reason` then says in words what stood in the way, to follow
// "cannot write PATH: ".
struct ReplaceResult {
  int error = 0;
  std::string reason;
};

// Whether a replacement waits for the disk. Synced, a crash of the system
// leaves the old file or the new one; a file that is made again from its
// sources, as generated code is, spares the syncs, about a millisecond a
// file here, most of a small run's time.
enum class Durability { kSynced, kRegenerable };

// Replaces the file at `path` with `content`. A symlink at `path` is
// followed to the file it names, which is created when missing. The content
// goes to a new file in that file's directory first, with the old file's
// mode and, where the process may set them, its owner and group; it is
// synced (kSynced) and renamed over the old one, and the directory is
// synced, so that a failure, or a crash of the system, leaves the previous
// file or the new one and no temporary file. A name of something other than
// a regular file, such as a directory (EISDIR) or a FIFO or device (EINVAL),
// is refused before anything is touched. Threads may replace files at once.
ReplaceResult ReplaceFile(const std::string& path, const std::string& content,
                          Durability durability);
