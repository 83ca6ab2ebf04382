#ifndef VORNAPPLESEED_ALWAYS_INLINE_H
#define VORNAPPLESEED_ALWAYS_INLINE_H

// Private to the library: marks the few small functions of the per-element loops (the walk over
// the triangles, the normalisation of a direction, the setters of a key) that the compiler would
// otherwise call once per element.

#if defined(__GNUC__)
#define VORN_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VORN_ALWAYS_INLINE
#endif

#endif // VORNAPPLESEED_ALWAYS_INLINE_H
