#pragma once

// A stand-in for the file attribute query of the operating system.

#include "platform/types.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 16;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 128;

// The attributes of the file or directory at `path`, or
// INVALID_FILE_ATTRIBUTES when there is none.
DWORD GetFileAttributesA(const char* path);
