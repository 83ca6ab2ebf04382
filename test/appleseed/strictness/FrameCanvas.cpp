// compiles alone: appleseed's frame header includes the canvas properties (and with them the
// pixel formats), though it only declares the image.
#include "renderer/api/frame.h"

#include <cstddef>

size_t tile_count(const size_t width, const size_t height)
{
    const foundation::CanvasProperties properties(width, height, 32, 32, 4,
                                                  foundation::PixelFormatFloat);
    return properties.m_tile_count;
}
