/*
 * Splits a canvas into a grid of tiles and gives access to them by tile coordinates.
 * CanvasProperties works out the grid once, at construction; Image then builds every tile from it,
 * so the tiles in the right column and bottom row may be smaller than the rest.
 */
#include "foundation/image/image.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/tile.h"

#include <algorithm>
#include <stdexcept>

namespace foundation
{

// Tile counts round up so that a partial tile still counts: a width of 100 with tiles of 32 gives
// (100 + 31) / 32 = 4. Tile sizes must not be zero, as they are divisors.
CanvasProperties::CanvasProperties(const size_t canvas_width, const size_t canvas_height,
                                   const size_t tile_width, const size_t tile_height,
                                   const size_t channel_count, const PixelFormat pixel_format)
    : m_canvas_width(canvas_width), m_canvas_height(canvas_height), m_tile_width(tile_width),
      m_tile_height(tile_height), m_channel_count(channel_count), m_pixel_format(pixel_format),
      m_tile_count_x((canvas_width + tile_width - 1) / tile_width),
      m_tile_count_y((canvas_height + tile_height - 1) / tile_height),
      m_tile_count(m_tile_count_x * m_tile_count_y), m_pixel_count(canvas_width * canvas_height)
{
}

// With width 100 and tiles of 32, tile 3 gets min(32, 100 - 96) = 4. tile_x must be below
// m_tile_count_x: beyond it the unsigned subtraction can wrap and the full width comes back.
size_t CanvasProperties::get_tile_width(const size_t tile_x) const
{
    return std::min(m_tile_width, m_canvas_width - tile_x * m_tile_width);
}

size_t CanvasProperties::get_tile_height(const size_t tile_y) const
{
    return std::min(m_tile_height, m_canvas_height - tile_y * m_tile_height);
}

Tile::Tile(const size_t width, const size_t height, const size_t channel_count,
           const PixelFormat pixel_format)
    : m_width(width), m_height(height), m_channel_count(channel_count), m_pixel_format(pixel_format)
{
}

size_t Tile::get_width() const
{
    return m_width;
}

size_t Tile::get_height() const
{
    return m_height;
}

size_t Tile::get_channel_count() const
{
    return m_channel_count;
}

PixelFormat Tile::get_pixel_format() const
{
    return m_pixel_format;
}

size_t Tile::get_pixel_count() const
{
    return m_width * m_height;
}

Image::Image(const size_t width, const size_t height, const size_t tile_width,
             const size_t tile_height, const size_t channel_count, const PixelFormat pixel_format)
    : Image(CanvasProperties(width, height, tile_width, tile_height, channel_count, pixel_format))
{
}

Image::Image(const CanvasProperties& props) : m_props(props)
{
    m_tiles.reserve(props.m_tile_count);
    // Row by row, the order that the index computed in tile() relies on.
    for (size_t y = 0; y < props.m_tile_count_y; ++y)
    {
        for (size_t x = 0; x < props.m_tile_count_x; ++x)
        {
            m_tiles.emplace_back(props.get_tile_width(x), props.get_tile_height(y),
                                 props.m_channel_count, props.m_pixel_format);
        }
    }
}

Image::~Image() = default;

void Image::release()
{
    delete this;
}

const CanvasProperties& Image::properties() const
{
    return m_props;
}

Tile& Image::tile(const size_t tile_x, const size_t tile_y)
{
    if (tile_x >= m_props.m_tile_count_x || tile_y >= m_props.m_tile_count_y)
        throw std::out_of_range("tile coordinates out of range");
    // With 4 tiles per row, tile (1, 2) is at index 2 * 4 + 1 = 9.
    return m_tiles[tile_y * m_props.m_tile_count_x + tile_x];
}

const Tile& Image::tile(const size_t tile_x, const size_t tile_y) const
{
    // Shares the bounds check; the non-const overload changes nothing itself.
    return const_cast<Image*>(this)->tile(tile_x, tile_y);
}

} // namespace foundation
