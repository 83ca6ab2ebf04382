// needs foundation/image/image.h: the frame header only forward-declares the image.
#include "renderer/api/frame.h"

#include <cstddef>

size_t pixel_count(const renderer::Frame& frame)
{
    return frame.image().properties().m_pixel_count;
}
