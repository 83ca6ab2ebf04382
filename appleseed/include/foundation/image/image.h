#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/pixel.h"
#include "main/dllsymbol.h"

#include <cstddef>
#include <vector>

namespace foundation
{

class Tile;

// A tiled image: its canvas properties and one Tile per tile position (without pixels).
class APPLESEED_DLLSYMBOL Image : public IUnknown
{
public:
    // Precondition: tile_width > 0 and tile_height > 0.
    Image(const size_t width, const size_t height, const size_t tile_width,
          const size_t tile_height, const size_t channel_count, const PixelFormat pixel_format);
    explicit Image(const CanvasProperties& props);
    ~Image() override;

    // Destroys an image made with new.
    void release() override;

    const CanvasProperties& properties() const;

    // Throw std::out_of_range unless tile_x < m_tile_count_x and tile_y < m_tile_count_y.
    Tile& tile(const size_t tile_x, const size_t tile_y);
    const Tile& tile(const size_t tile_x, const size_t tile_y) const;

private:
    const CanvasProperties m_props;
    std::vector<Tile> m_tiles;
};

} // namespace foundation
