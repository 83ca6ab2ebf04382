#ifndef VORNAPPLESEED_PROGRESS_TILE_CALLBACK_H
#define VORNAPPLESEED_PROGRESS_TILE_CALLBACK_H

#include "VornAppleseed/Export.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/rendering.h"

#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstddef>

// Tile progress of a render, written as log lines.
//
// Principles: appleseed asks the factory for tile callbacks, possibly once per rendering thread,
// and calls them from those threads at once; every create() answers with one shared
// ProgressTileCallback, so that all threads add to one pixel count. After each finished tile the
// callback writes one line "rendering, %s done" to renderer::global_logger() at the Info
// category, the percentage in place of "%s" with one decimal ("37.5%"); with a VornLogTarget
// registered the line reaches the toolkit's message handler. The callback's mutex serialises
// counting and logging, so the lines come out in the order of the counts they report and the
// percentages of a frame never go down.
//
// Ownership: the shared callback is reference counted. The factory holds one reference, every
// create() hands out another, and each release() of the callback gives one back; the last one
// given back destroys it. So the callback outlives both the factory and every renderer that has
// not released it yet, and no release() destroys it while someone else still holds it. The
// factory itself is made with new and destroyed by its release().
//
// Failures: a null pointer argument is refused with Vorn::Exception "<Argument> is null." before
// anything changes. boost::thread_resource_error leaves the constructors when the mutex cannot be
// created; boost::lock_error leaves on_tile_end when the mutex cannot be locked (the tile is then
// not counted). Whatever a log target throws passes through on_tile_end, the tile counted, the
// count of a finished frame already back at 0, and the mutex unlocked.
//
// Thrown:
// - "Frame is null."

namespace VornAppleseed
{

// The shared callback described above.
class VORNAPPLESEED_API ProgressTileCallback : public renderer::TileCallbackBase
{
public:
    // A callback with no pixels counted, holding one reference for its creator.
    ProgressTileCallback();

    // Gives back one reference; the last one destroys the callback.
    void release() override;

    // Starts the count of a new frame from zero, so that a render that stopped before its last
    // tile does not carry its partial count into the next frame. Relies on appleseed announcing
    // a frame before any of its tiles end.
    void on_tiled_frame_begin(const renderer::Frame* frame) override;

    // Counts the pixels of tile (tile_x, tile_y) of the frame's image and writes the progress
    // line, all under the mutex. The percentage is count * 100 / total pixels of the image; for
    // an image whose properties count no pixels the text is "n/a" while nothing has been counted
    // and "infinite" after, without a percent sign. When the count reaches the total exactly it
    // goes back to 0 for the next frame, before the line is written. A null frame is refused
    // ("Frame is null.") and nothing is counted. Precondition: the tile lies within the frame's
    // image.
    void on_tile_end(const renderer::Frame* frame, const size_t tile_x,
                     const size_t tile_y) override;

protected:
    ~ProgressTileCallback() override;

private:
    friend class ProgressTileCallbackFactory;

    // Takes one more reference, for a holder that will release() it.
    void add_reference();

    // The work of on_tile_end, whose lock it needs.
    void log_progress(const renderer::Frame* frame, const size_t tile_x, const size_t tile_y);

    boost::mutex m_mutex;
    size_t m_rendered_pixels;
    std::atomic<size_t> m_reference_count;
};

// Hands the one shared ProgressTileCallback to appleseed, see above.
class VORNAPPLESEED_API ProgressTileCallbackFactory : public renderer::ITileCallbackFactory
{
public:
    // Makes the shared callback.
    ProgressTileCallbackFactory();

    // Destroys the factory and gives back its reference to the callback, which lives on while a
    // renderer still holds it.
    void release() override;

    // The shared callback, the same pointer on every call, with one more reference that the
    // caller gives back by calling its release().
    renderer::ITileCallback* create() override;

protected:
    ~ProgressTileCallbackFactory() override;

private:
    // Holds the factory's own reference.
    foundation::auto_release_ptr<ProgressTileCallback> m_callback;
};

} // namespace VornAppleseed

#endif // VORNAPPLESEED_PROGRESS_TILE_CALLBACK_H
