#ifndef VORNAPPLESEED_EXPORT_H
#define VORNAPPLESEED_EXPORT_H

// The library is built with hidden visibility; VORNAPPLESEED_API marks what it exports.
#if defined(_WIN32)
#if defined(VORNAPPLESEED_EXPORTS)
#define VORNAPPLESEED_API __declspec(dllexport)
#else
#define VORNAPPLESEED_API __declspec(dllimport)
#endif
#else
#define VORNAPPLESEED_API __attribute__((visibility("default")))
#endif

#endif // VORNAPPLESEED_EXPORT_H
