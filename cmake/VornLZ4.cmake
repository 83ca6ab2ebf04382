# Finds LZ4 (Debian: liblz4-dev), the compression of appleseed's .binarymesh and .binarycurve
# files: LZ4_INCLUDE_DIR (holding lz4.h) and LZ4_LIBRARY; sets VornLZ4_FOUND. Used by the bundled
# appleseed layer, whose writers compress, and by the tests, whose readers decompress.
#
# Linked by the library file's path, not through a target: the layer links it privately, and an
# installed package that named a target here would have every user find LZ4 again, when a program
# linking the layer needs only LZ4's runtime library (liblz4-1, on every Debian system).
# LZ4_ROOT (an install prefix) points at an install off the usual search paths.

find_path(LZ4_INCLUDE_DIR lz4.h HINTS ${LZ4_ROOT} ENV LZ4_ROOT PATH_SUFFIXES include)
find_library(LZ4_LIBRARY NAMES lz4 HINTS ${LZ4_ROOT} ENV LZ4_ROOT PATH_SUFFIXES lib lib64)
if(LZ4_INCLUDE_DIR AND LZ4_LIBRARY)
    set(VornLZ4_FOUND TRUE)
else()
    set(VornLZ4_FOUND FALSE)
endif()
