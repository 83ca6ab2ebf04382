/*
 * Gives the frame and tile callbacks empty bodies, so that a derived class needs to override only
 * the ones it uses.
 */
#include "renderer/kernel/rendering/tilecallbackbase.h"

namespace renderer
{

void TileCallbackBase::on_tiled_frame_begin(const Frame*) {}

void TileCallbackBase::on_tiled_frame_end(const Frame*) {}

void TileCallbackBase::on_tile_begin(const Frame*, const size_t, const size_t) {}

void TileCallbackBase::on_tile_end(const Frame*, const size_t, const size_t) {}

void TileCallbackBase::on_progressive_frame_update(const Frame*) {}

} // namespace renderer
