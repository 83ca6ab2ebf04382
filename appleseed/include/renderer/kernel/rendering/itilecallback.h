#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "main/dllsymbol.h"

#include <cstddef>

namespace renderer
{

class Frame;

// Told about the progress of a render; may be called from several rendering threads at once. These
// are appleseed 2.1's events: a tile is told by its frame and coordinates alone (versions after 2.1
// add the rendering thread's index and count to on_tile_begin and on_tile_end).
class APPLESEED_DLLSYMBOL ITileCallback : public foundation::IUnknown
{
public:
    virtual void on_tiled_frame_begin(const Frame* frame) = 0;
    virtual void on_tiled_frame_end(const Frame* frame) = 0;
    virtual void on_tile_begin(const Frame* frame, const size_t tile_x, const size_t tile_y) = 0;
    virtual void on_tile_end(const Frame* frame, const size_t tile_x, const size_t tile_y) = 0;
    virtual void on_progressive_frame_update(const Frame* frame) = 0;
};

// Makes the tile callbacks of a render; the renderer releases what create() returns.
class APPLESEED_DLLSYMBOL ITileCallbackFactory : public foundation::IUnknown
{
public:
    virtual ITileCallback* create() = 0;
};

} // namespace renderer
