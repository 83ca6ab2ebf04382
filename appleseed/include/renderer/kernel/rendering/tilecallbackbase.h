#pragma once

#include "main/dllsymbol.h"
#include "renderer/kernel/rendering/itilecallback.h"

#include <cstddef>

namespace renderer
{

class Frame;

// A tile callback that ignores every event; derived classes override the events they need and
// implement release().
class APPLESEED_DLLSYMBOL TileCallbackBase : public ITileCallback
{
public:
    void on_tiled_frame_begin(const Frame* frame) override;
    void on_tiled_frame_end(const Frame* frame) override;
    void on_tile_begin(const Frame* frame, const size_t tile_x, const size_t tile_y) override;
    void on_tile_end(const Frame* frame, const size_t tile_x, const size_t tile_y) override;
    void on_progressive_frame_update(const Frame* frame) override;
};

} // namespace renderer
