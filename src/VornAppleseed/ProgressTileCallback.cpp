#include "VornAppleseed/ProgressTileCallback.h"

#include "Vorn/Exception.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/utility/string.h"
#include "renderer/api/frame.h"
#include "renderer/api/log.h"

#include <boost/thread/lock_guard.hpp>

#include <string>

namespace
{

// The percentage text of `rendered` pixels out of `total`.
std::string progressText(const size_t rendered, const size_t total)
{
    if (total == 0)
    {
        return rendered != 0 ? "infinite" : "n/a";
    }
    return foundation::pretty_scalar(
               static_cast<double>(rendered) * 100.0 / static_cast<double>(total), 1) +
           "%";
}

} // namespace

VornAppleseed::ProgressTileCallback::ProgressTileCallback()
    : m_rendered_pixels(0), m_reference_count(1)
{
}

VornAppleseed::ProgressTileCallback::~ProgressTileCallback() = default;

void VornAppleseed::ProgressTileCallback::add_reference()
{
    // A new reference is always taken through one already held, so nothing needs ordering here.
    m_reference_count.fetch_add(1, std::memory_order_relaxed);
}

void VornAppleseed::ProgressTileCallback::release()
{
    // The last holder must see every other holder's work done before it destroys the object.
    if (m_reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete this;
    }
}

void VornAppleseed::ProgressTileCallback::on_tiled_frame_begin(const renderer::Frame* /* frame */)
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    m_rendered_pixels = 0;
}

void VornAppleseed::ProgressTileCallback::on_tile_end(const renderer::Frame* frame,
                                                      const size_t tile_x, const size_t tile_y)
{
    if (frame == nullptr)
    {
        throw Vorn::Exception("Frame is null.");
    }
    boost::lock_guard<boost::mutex> lock(m_mutex);
    log_progress(frame, tile_x, tile_y);
}

void VornAppleseed::ProgressTileCallback::log_progress(const renderer::Frame* frame,
                                                       const size_t tile_x, const size_t tile_y)
{
    const foundation::Image& image = frame->image();
    const size_t total = image.properties().m_pixel_count;
    m_rendered_pixels += image.tile(tile_x, tile_y).get_pixel_count();
    const std::string progress = progressText(m_rendered_pixels, total);

    // The count is settled before the line goes out: a log target that throws must not leave a
    // finished frame's total behind for the next frame to add to.
    if (m_rendered_pixels == total)
    {
        m_rendered_pixels = 0;
    }

    renderer::global_logger().write(foundation::LogMessage::Info, __FILE__, __LINE__,
                                    "rendering, %s done", progress.c_str());
}

VornAppleseed::ProgressTileCallbackFactory::ProgressTileCallbackFactory()
    : m_callback(new ProgressTileCallback())
{
}

VornAppleseed::ProgressTileCallbackFactory::~ProgressTileCallbackFactory() = default;

void VornAppleseed::ProgressTileCallbackFactory::release()
{
    delete this;
}

renderer::ITileCallback* VornAppleseed::ProgressTileCallbackFactory::create()
{
    m_callback->add_reference();
    return m_callback.get();
}
