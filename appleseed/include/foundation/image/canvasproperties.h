#pragma once

#include "foundation/image/pixel.h"
#include "main/dllsymbol.h"

#include <cstddef>

namespace foundation
{

// The layout of a tiled canvas. Tiles cover the canvas from the top-left corner; the tiles of the
// last column and row are cut to the canvas. A canvas of zero width or height has no tiles.
class APPLESEED_DLLSYMBOL CanvasProperties
{
public:
    size_t m_canvas_width;
    size_t m_canvas_height;
    size_t m_tile_width;
    size_t m_tile_height;
    size_t m_channel_count;
    PixelFormat m_pixel_format;
    size_t m_tile_count_x;
    size_t m_tile_count_y;
    size_t m_tile_count;
    size_t m_pixel_count;

    // Precondition: tile_width > 0 and tile_height > 0.
    CanvasProperties(const size_t canvas_width, const size_t canvas_height, const size_t tile_width,
                     const size_t tile_height, const size_t channel_count,
                     const PixelFormat pixel_format);

    // Width of the tiles of column tile_x (smaller for the last column). Precondition:
    // tile_x < m_tile_count_x.
    size_t get_tile_width(const size_t tile_x) const;

    // Height of the tiles of row tile_y (smaller for the last row). Precondition:
    // tile_y < m_tile_count_y.
    size_t get_tile_height(const size_t tile_y) const;
};

} // namespace foundation
