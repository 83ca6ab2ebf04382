#pragma once

// Marks the classes and functions that the appleseed shared library exports. Callers may build
// with hidden visibility, so the exported symbols (including vtables and type information, which
// dynamic_cast across the library boundary relies on) must say default visibility explicitly.
#if defined(__GNUC__)
#define APPLESEED_DLLSYMBOL __attribute__((visibility("default")))
#else
#define APPLESEED_DLLSYMBOL
#endif
