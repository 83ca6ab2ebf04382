/*
 * Creates a frame together with the image it holds. The constructor hands the parameters to Impl,
 * which reads the resolution and tile size and allocates the image at once. A malformed size is
 * logged and replaced by its default, so it does not stop construction. A second factory method
 * puts a caller's image in place of the allocated one.
 */
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/image.h"
#include "renderer/global/globallogger.h"
#include "renderer/utility/paramarray.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace renderer
{

namespace
{

struct Size
{
    size_t m_width;
    size_t m_height;
};

// Reads "W H" (two non-negative integers, or positive ones when `positive`), else reports the
// value and returns the default.
Size read_size(const ParamArray& params, const char* key, const Size default_size,
               const bool positive)
{
    if (!params.strings().exist(key))
        return default_size;

    const char* text = params.strings().get(key);
    std::istringstream sstr(text);
    // Signed, because reading "-5" into an unsigned type would wrap to a huge value that passes
    // the minimum check.
    long long width = -1, height = -1;
    sstr >> width >> height;
    const long long minimum = positive ? 1 : 0;
    // Both numbers must parse, and only white space may follow: "640 480 " passes, "640x480" fails
    // at the x and "640 480 3" fails on the 3. A number too large for long long sets the fail bit
    // too. fail() is tested before std::ws, which can set that bit itself at the end of the text.
    if (sstr.fail() || !(sstr >> std::ws).eof() || width < minimum || height < minimum)
    {
        RENDERER_LOG_ERROR("invalid value \"%s\" for parameter \"%s\", using default value "
                           "\"%zu %zu\".",
                           text, key, default_size.m_width, default_size.m_height);
        return default_size;
    }
    return Size{static_cast<size_t>(width), static_cast<size_t>(height)};
}

} // namespace

struct Frame::Impl
{
    explicit Impl(const ParamArray& params)
    {
        const Size resolution = read_size(params, "resolution", Size{512, 512}, false);
        // A tile needs at least one pixel each way, whereas the resolution above may be 0.
        const Size tile_size = read_size(params, "tile_size", Size{32, 32}, true);
        // Four channels of floats per pixel, whatever the parameters say.
        m_image.reset(new foundation::Image(resolution.m_width, resolution.m_height,
                                            tile_size.m_width, tile_size.m_height, 4,
                                            foundation::PixelFormatFloat));
    }

    foundation::auto_release_ptr<foundation::Image> m_image;
};

foundation::UniqueID Frame::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Frame::Frame(const char* name, const ParamArray& params)
    : Entity(get_class_uid(), params), impl(new Impl(params))
{
    set_name(name);
}

Frame::~Frame() = default;

void Frame::release()
{
    delete this;
}

// The image can be changed even through a const Frame, since only the pointer to Impl is const
// there.
foundation::Image& Frame::image() const
{
    return impl->m_image.ref();
}

const char* Frame::get_active_camera_name() const
{
    return m_params.strings().exist("camera") ? m_params.strings().get("camera") : nullptr;
}

foundation::auto_release_ptr<Frame> FrameFactory::create(const char* name, const ParamArray& params)
{
    return foundation::auto_release_ptr<Frame>(new Frame(name, params));
}

foundation::auto_release_ptr<Frame>
FrameFactory::create_with_image_for_testing(const char* name,
                                            foundation::auto_release_ptr<foundation::Image> image)
{
    if (!image)
        throw std::invalid_argument("null image");
    // Empty parameters make the constructor allocate the default 512 by 512 image, which the next
    // line replaces. The frame's size thus comes from the given image.
    foundation::auto_release_ptr<Frame> frame(new Frame(name, ParamArray()));
    frame->impl->m_image = image;
    return frame;
}

} // namespace renderer
