/*
 * Checks how a frame turns its textual size parameters into an image divided into tiles, and how
 * tile callbacks get at that image. Two tables drive parameterised tests: one for valid sizes and
 * the resulting tile arithmetic, one for malformed sizes that are replaced by a default and
 * logged. The remaining tests cover tile positions outside the image, the frame's name and pixel
 * layout, callback dispatch, and frames built around an image that the caller supplies.
 */
#include "appleseed/LogCapture.h"

#include "CaseName.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "renderer/api/frame.h"
#include "renderer/api/rendering.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using foundation::auto_release_ptr;
using foundation::CanvasProperties;

namespace
{

// A null argument leaves the key out altogether, so the frame uses its own default for it. The
// caller owns the returned frame.
auto_release_ptr<renderer::Frame> make_frame(const char* resolution, const char* tile_size)
{
    renderer::ParamArray params;
    if (resolution)
        params.insert("resolution", resolution);
    if (tile_size)
        params.insert("tile_size", tile_size);
    return renderer::FrameFactory::create("beauty", params);
}

using TestUtils::operator<<;

struct TilingCase
{
    const char* name;
    const char* resolution;
    const char* tile_size;
    size_t width, height, tile_width, tile_height;
    // The tile counts per axis, then the size of the tiles in the last column and the last row,
    // which may be smaller than the rest.
    size_t tiles_x, tiles_y, last_width, last_height;
};

// Tile counts round up. In "EdgeTiles", 100 pixels at 32 per tile need 4 columns and the last has
// 100 - 96 = 4 pixels; 50 pixels at 16 per tile need 4 rows and the last has 50 - 48 = 2.
const TilingCase tiling_cases[] = {
    {"Defaults", nullptr, nullptr, 512, 512, 32, 32, 16, 16, 32, 32},
    {"EdgeTiles", "100 50", "32 16", 100, 50, 32, 16, 4, 4, 4, 2},
    {"ExactFit", "64 32", "32 32", 64, 32, 32, 32, 2, 1, 32, 32},
    {"TileLargerThanFrame", "10 5", "32 32", 10, 5, 32, 32, 1, 1, 10, 5},
    {"OnePixelTiles", "3 1", "1 1", 3, 1, 1, 1, 3, 1, 1, 1},
};

class FrameTiling : public testing::TestWithParam<TilingCase>
{
};

} // namespace

TEST_P(FrameTiling, CountsTilesAndPixelsWithEdgeTiles)
{
    const TilingCase& c = GetParam();
    const auto_release_ptr<renderer::Frame> frame = make_frame(c.resolution, c.tile_size);
    // A reference into the frame, so the frame has to stay alive for as long as the image and its
    // properties are used.
    const foundation::Image& image = frame->image();
    const CanvasProperties& props = image.properties();
    EXPECT_EQ(props.m_canvas_width, c.width);
    EXPECT_EQ(props.m_canvas_height, c.height);
    EXPECT_EQ(props.m_tile_width, c.tile_width);
    EXPECT_EQ(props.m_tile_height, c.tile_height);
    EXPECT_EQ(props.m_tile_count_x, c.tiles_x);
    EXPECT_EQ(props.m_tile_count_y, c.tiles_y);
    EXPECT_EQ(props.m_tile_count, c.tiles_x * c.tiles_y);
    EXPECT_EQ(props.m_pixel_count, c.width * c.height);
    // The subtraction needs at least one tile per axis, which holds for every row of the table.
    EXPECT_EQ(props.get_tile_width(c.tiles_x - 1), c.last_width);
    EXPECT_EQ(props.get_tile_height(c.tiles_y - 1), c.last_height);

    // The tiles cover every pixel exactly once.
    size_t pixels = 0;
    for (size_t y = 0; y < props.m_tile_count_y; ++y)
    {
        for (size_t x = 0; x < props.m_tile_count_x; ++x)
        {
            const foundation::Tile& tile = image.tile(x, y);
            EXPECT_EQ(tile.get_width(), props.get_tile_width(x));
            EXPECT_EQ(tile.get_height(), props.get_tile_height(y));
            pixels += tile.get_pixel_count();
        }
    }
    // Cut-off edge tiles must count only the pixels inside the frame. For "EdgeTiles" the columns
    // add up to 100 and the rows to 50, so the sum is 5000, where 16 full tiles would give 8192.
    EXPECT_EQ(pixels, props.m_pixel_count);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameTiling, testing::ValuesIn(tiling_cases),
                         TestUtils::CaseName());

TEST(Frame, TilesOutsideTheImageThrow)
{
    const auto_release_ptr<renderer::Frame> frame = make_frame("100 50", "32 16");
    // Positions run from 0 to 3 on both axes, so 4 is the first one outside. Each axis is tried
    // alone, so that a check on one can't hide a missing check on the other.
    EXPECT_THROW(frame->image().tile(4, 0), std::out_of_range);
    EXPECT_THROW(frame->image().tile(0, 4), std::out_of_range);

    // A resolution of zero is accepted and gives an image without tiles, so even position (0, 0)
    // is out of range.
    const auto_release_ptr<renderer::Frame> empty = make_frame("0 0", nullptr);
    EXPECT_EQ(empty->image().properties().m_pixel_count, 0u);
    EXPECT_EQ(empty->image().properties().m_tile_count, 0u);
    EXPECT_THROW(empty->image().tile(0, 0), std::out_of_range);
}

namespace
{

struct InvalidSizeCase
{
    const char* name;
    const char* key;
    const char* text;
};

// A size must be exactly two whole, non-negative numbers. Zero is refused for a tile, although a
// resolution of "0 0" is valid.
const InvalidSizeCase invalid_size_cases[] = {
    {"OneNumber", "resolution", "640"},   {"ThreeNumbers", "resolution", "640 480 1"},
    {"Negative", "resolution", "-1 480"}, {"Fraction", "resolution", "640.5 480"},
    {"Word", "tile_size", "big"},         {"ZeroTile", "tile_size", "0 32"},
};

class FrameInvalidSize : public testing::TestWithParam<InvalidSizeCase>
{
};

} // namespace

TEST_P(FrameInvalidSize, InvalidSizesFallBackToTheDefaultsWithAnError)
{
    const InvalidSizeCase& c = GetParam();
    // Has to exist before the frame is created, or a message logged during creation would be
    // missed.
    appleseed_test::GlobalLogCapture log;
    renderer::ParamArray params;
    params.insert(c.key, c.text);
    const auto_release_ptr<renderer::Frame> frame =
        renderer::FrameFactory::create("beauty", params);
    const CanvasProperties& props = frame->image().properties();
    // Only one key is set in each case. The other is absent and takes its default too, so both
    // widths can be checked whichever key is bad.
    EXPECT_EQ(props.m_canvas_width, 512u);
    EXPECT_EQ(props.m_tile_width, 32u);
    const std::string default_text = std::string(c.key) == "resolution" ? "512 512" : "32 32";
    const std::vector<std::string> expected = {"invalid value \"" + std::string(c.text) +
                                               "\" for parameter \"" + c.key +
                                               "\", using default value \"" + default_text + "\"."};
    // Comparing the whole list also proves that the bad value is reported once and nothing else is
    // logged.
    EXPECT_EQ(log.texts(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameInvalidSize, testing::ValuesIn(invalid_size_cases),
                         TestUtils::CaseName());

TEST(Frame, KeepsItsNameAndParameters)
{
    const auto_release_ptr<renderer::Frame> frame = make_frame("4 4", nullptr);
    EXPECT_STREQ(frame->get_name(), "beauty");
    EXPECT_STREQ(frame->get_parameters().get("resolution"), "4 4");
    EXPECT_EQ(frame->image().properties().m_channel_count, 4u);
    EXPECT_EQ(frame->image().properties().m_pixel_format, foundation::PixelFormatFloat);
}

namespace
{

// Overrides one event only; the others are TileCallbackBase's.
class CountingTileCallback : public renderer::TileCallbackBase
{
public:
    // The callback is a member of the factory below and not a heap object, so releasing it must
    // not delete it.
    void release() override {}

    void on_tile_end(const renderer::Frame* frame, const size_t tile_x,
                     const size_t tile_y) override
    {
        m_pixels += frame->image().tile(tile_x, tile_y).get_pixel_count();
    }

    size_t m_pixels = 0;
};

class SingleCallbackFactory : public renderer::ITileCallbackFactory
{
public:
    void release() override {}
    // Hands out the same object on each call, so the test can read its total afterwards. The
    // pointer is valid only while the factory lives.
    renderer::ITileCallback* create() override { return &m_callback; }

    CountingTileCallback m_callback;
};

} // namespace

TEST(TileCallback, BaseEventsDoNothingAndOverridesAreCalled)
{
    const auto_release_ptr<renderer::Frame> frame = make_frame("100 50", "32 16");
    SingleCallbackFactory factory;
    renderer::ITileCallback* callback = factory.create();

    // Of the events sent here only on_tile_end() is overridden, so the others must leave the pixel
    // total alone.
    callback->on_tiled_frame_begin(frame.get());
    callback->on_tile_begin(frame.get(), 3, 3);
    callback->on_tile_end(frame.get(), 3, 3); // the corner tile: 4 x 2 pixels
    callback->on_tile_end(frame.get(), 0, 0);
    callback->on_progressive_frame_update(frame.get());
    callback->on_tiled_frame_end(frame.get());
    // The corner tile gives 8 pixels and the full tile 32 x 16 = 512, so the total is 520.
    EXPECT_EQ(factory.m_callback.m_pixels, 8u + 32u * 16u);
}

TEST(Frame, TestingFramesKeepTheImageTheyAreGiven)
{
    CanvasProperties props(2, 1, 1, 1, 4, foundation::PixelFormatFloat);
    // A canvas of 2 x 1 has 2 pixels. The contradicting 0 works as a marker: it is still there at
    // the end only if nobody recomputed the properties.
    props.m_pixel_count = 0;
    // The plain pointer is kept because ownership moves into the frame, and the test then checks
    // that the frame shows this very object and not a copy.
    foundation::Image* image = new foundation::Image(props);
    const auto_release_ptr<renderer::Frame> frame =
        renderer::FrameFactory::create_with_image_for_testing(
            "edited", auto_release_ptr<foundation::Image>(image));
    EXPECT_STREQ(frame->get_name(), "edited");
    EXPECT_EQ(&frame->image(), image);
    EXPECT_EQ(frame->image().properties().m_pixel_count, 0u);
    // The altered count doesn't affect the tiles: the second one still exists and holds its single
    // pixel.
    EXPECT_EQ(frame->image().tile(1, 0).get_pixel_count(), 1u);

    // A null image is refused with an exception, so no frame without an image comes out of this
    // factory function.
    EXPECT_THROW(renderer::FrameFactory::create_with_image_for_testing(
                     "null", auto_release_ptr<foundation::Image>()),
                 std::invalid_argument);
}
