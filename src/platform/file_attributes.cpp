/*
 * Answers an attribute query through stat, so a symbolic link reports its target.
 */
#include "platform/file_attributes.h"

#include <sys/stat.h>

DWORD GetFileAttributesA(const char* path) {
  struct stat status {};
  if (!path || stat(path, &status) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
