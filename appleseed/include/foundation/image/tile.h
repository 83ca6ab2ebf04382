#pragma once

#include "foundation/image/pixel.h"
#include "main/dllsymbol.h"

#include <cstddef>

namespace foundation
{

// The extent of one tile of an image; pixel storage is not provided.
class APPLESEED_DLLSYMBOL Tile
{
public:
    Tile(const size_t width, const size_t height, const size_t channel_count,
         const PixelFormat pixel_format);

    size_t get_width() const;
    size_t get_height() const;
    size_t get_channel_count() const;
    PixelFormat get_pixel_format() const;

    // width * height.
    size_t get_pixel_count() const;

private:
    size_t m_width;
    size_t m_height;
    size_t m_channel_count;
    PixelFormat m_pixel_format;
};

} // namespace foundation
