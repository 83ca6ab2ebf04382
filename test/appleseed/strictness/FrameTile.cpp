// needs foundation/image/tile.h: neither the frame nor the image header defines the tile.
#include "foundation/image/image.h"
#include "renderer/api/frame.h"

#include <cstddef>

size_t tile_pixel_count(const renderer::Frame& frame)
{
    return frame.image().tile(0, 0).get_pixel_count();
}
