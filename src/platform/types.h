#pragma once

// The integer types that the platform's interfaces speak.

#include <cstdint>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
