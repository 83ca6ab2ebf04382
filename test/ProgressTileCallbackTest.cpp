/*
 * Drives the progress callback by hand, without a renderer: a frame and a factory are made, the
 * factory hands out a callback, tile calls are made on it, and the captured log lines are compared
 * with the expected texts. Table rows hold event sequences that play() turns into calls, while the
 * single tests cover images without pixels, the life of the shared callback, threads and log
 * targets. The count lives in the callback that a factory hands out, so calls made through one
 * factory build on each other. The lines travel through the global logger, so a capture or target
 * has to be in place before the tile calls it should see.
 */
#include "VornAppleseed/ProgressTileCallback.h"

#include "VornAppleseed/VornLogTarget.h"

#include "TestUtils.h"
#include "appleseed/LogCapture.h"

#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/frame.h"
#include "renderer/api/log.h"
#include "renderer/api/rendering.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using foundation::auto_release_ptr;
using VornAppleseed::ProgressTileCallbackFactory;

namespace
{

// Both arguments are "width height" in pixels, and the tile grid follows from them: "100 100" with
// "50 50" gives 2 x 2 tiles, while "3 1" with "2 1" gives one tile of 2 pixels and one of 1.
auto_release_ptr<renderer::Frame> makeFrame(const char* resolution, const char* tile_size)
{
    renderer::ParamArray params;
    params.insert("resolution", resolution);
    params.insert("tile_size", tile_size);
    return renderer::FrameFactory::create("beauty", params);
}

// The returned pointer holds the factory's own reference, so a test ends the factory's life by
// resetting it or leaving the scope.
auto_release_ptr<ProgressTileCallbackFactory> makeFactory()
{
    return auto_release_ptr<ProgressTileCallbackFactory>(new ProgressTileCallbackFactory());
}

// One call appleseed makes on a tile callback.
struct Event
{
    // Selects the callback method that play() calls, so a new kind needs a case there too.
    enum Kind
    {
        FrameBegin,
        FrameEnd,
        TileBegin,
        TileEnd,
        ProgressiveUpdate
    };

    Kind m_kind;
    // Column and row of the tile in the frame's grid, not pixels. Only the two tile kinds use
    // them, and the others carry zeros.
    size_t m_x;
    size_t m_y;
};

const Event frameBegin{Event::FrameBegin, 0, 0};
const Event frameEnd{Event::FrameEnd, 0, 0};
const Event progressiveUpdate{Event::ProgressiveUpdate, 0, 0};

Event tileBegin(const size_t x, const size_t y)
{
    return Event{Event::TileBegin, x, y};
}

Event tileEnd(const size_t x, const size_t y)
{
    return Event{Event::TileEnd, x, y};
}

// The switch has no default, so a kind without a case would be dropped silently and its row would
// test less than it says.
void play(renderer::ITileCallback& callback, const renderer::Frame& frame, const Event& event)
{
    switch (event.m_kind)
    {
    case Event::FrameBegin:
        callback.on_tiled_frame_begin(&frame);
        break;
    case Event::FrameEnd:
        callback.on_tiled_frame_end(&frame);
        break;
    case Event::TileBegin:
        callback.on_tile_begin(&frame, event.m_x, event.m_y);
        break;
    case Event::TileEnd:
        callback.on_tile_end(&frame, event.m_x, event.m_y);
        break;
    case Event::ProgressiveUpdate:
        callback.on_progressive_frame_update(&frame);
        break;
    }
}

// Turns short percentages into whole log lines, such as "25.0%" into "rendering, 25.0% done", so
// that the fixed wording is written once for the tests that compare with it.
std::vector<std::string> lines(const std::vector<const char*>& progress)
{
    std::vector<std::string> result;
    for (const char* text : progress)
        result.push_back(std::string("rendering, ") + text + " done");
    return result;
}

using TestUtils::operator<<;

// The two size strings go to makeFrame() as they are. m_progress has one entry for each line
// expected from the whole event sequence, in order, so events that should write nothing simply
// have no entry.
struct TileCase
{
    const char* name;
    const char* m_resolution;
    const char* m_tile_size;
    std::vector<Event> m_events;
    std::vector<const char*> m_progress;
};

std::vector<TileCase> tileCases()
{
    // 100 x 100 pixels in four tiles of 2,500.
    const std::vector<Event> fourTiles = {tileEnd(0, 0), tileEnd(1, 0), tileEnd(0, 1),
                                          tileEnd(1, 1)};
    // Progress is weighed by pixels, not tiles: in EdgeTileSmaller the 1-pixel tile finishes first
    // and gives 1 of 3, 33.3%, where counting tiles would give 50%. The count goes back to zero
    // when a frame is complete, so a fifth tile after four writes 25.0% again, and also on a frame
    // begin, which covers a frame that was given up halfway. A frame end does not reset it: the
    // tile after frameEnd in the last row still writes 50.0%.
    return {
        {"FourTiles", "100 100", "50 50", fourTiles, {"25.0%", "50.0%", "75.0%", "100.0%"}},
        {"ThreeOnePixelTiles",
         "3 1",
         "1 1",
         {tileEnd(0, 0), tileEnd(1, 0), tileEnd(2, 0)},
         {"33.3%", "66.7%", "100.0%"}},
        {"EdgeTileSmaller", "3 1", "2 1", {tileEnd(1, 0), tileEnd(0, 0)}, {"33.3%", "100.0%"}},
        {"AFinishedFrameLeavesNoCountBehind",
         "100 100",
         "50 50",
         {tileEnd(0, 0), tileEnd(1, 0), tileEnd(0, 1), tileEnd(1, 1), tileEnd(1, 1)},
         {"25.0%", "50.0%", "75.0%", "100.0%", "25.0%"}},
        {"ANewFrameAfterAnAbortedOneStartsFromZero",
         "100 100",
         "50 50",
         {frameBegin, tileEnd(0, 0), tileEnd(1, 0), frameBegin, tileEnd(0, 0), tileEnd(1, 0),
          tileEnd(0, 1), tileEnd(1, 1)},
         {"25.0%", "50.0%", "25.0%", "50.0%", "75.0%", "100.0%"}},
        {"OtherEventsNeitherCountNorWrite",
         "100 100",
         "50 50",
         {frameBegin, tileBegin(0, 0), progressiveUpdate, tileEnd(0, 0), tileBegin(1, 0), frameEnd,
          progressiveUpdate, tileEnd(1, 0)},
         {"25.0%", "50.0%"}},
    };
}

class ProgressTileCallbackTiles : public testing::TestWithParam<TileCase>
{
};

TEST_P(ProgressTileCallbackTiles, WriteOneLinePerFinishedTile)
{
    const TileCase& c = GetParam();
    appleseed_test::GlobalLogCapture log;
    const auto_release_ptr<renderer::Frame> frame = makeFrame(c.m_resolution, c.m_tile_size);
    const auto_release_ptr<ProgressTileCallbackFactory> factory = makeFactory();
    // create() hands over a reference that the caller must release, which the smart pointer does
    // at the end of the test.
    const auto_release_ptr<renderer::ITileCallback> callback(factory->create());
    for (const Event& event : c.m_events)
        play(*callback, *frame, event);

    // Comparing the complete list also catches a line too many, for example one written by a tile
    // begin.
    EXPECT_EQ(log.texts(), lines(c.m_progress));
    for (const appleseed_test::CapturedMessage& message : log.messages())
        EXPECT_EQ(message.m_category, foundation::LogMessage::Info);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressTileCallbackTiles, testing::ValuesIn(tileCases()),
                         TestUtils::CaseName());

} // namespace

// Needs the bundled layer's frame made around a given image (no appleseed has one).
#if VORNAPPLESEED_TEST_BUNDLED_APPLESEED
TEST(ProgressTileCallback, ImagesWithoutPixelsHaveNoPercentage)
{
    // Two tiles, the second cut to nothing, and properties that count no pixels.
    foundation::CanvasProperties props(2, 1, 1, 1, 4, foundation::PixelFormatFloat);
    // The grid of two tiles was worked out by the constructor, so narrowing the canvas afterwards
    // keeps both tiles but leaves the second with no column to cover.
    props.m_canvas_width = 1;
    // A total of zero makes the percentage a division by zero.
    props.m_pixel_count = 0;
    const auto_release_ptr<renderer::Frame> frame =
        renderer::FrameFactory::create_with_image_for_testing(
            "empty", auto_release_ptr<foundation::Image>(new foundation::Image(props)));
    // Confirms that changing the properties had the intended effect on the tiles, since the
    // expected texts depend on these sizes.
    ASSERT_EQ(frame->image().tile(0, 0).get_pixel_count(), 1u);
    ASSERT_EQ(frame->image().tile(1, 0).get_pixel_count(), 0u);

    appleseed_test::GlobalLogCapture log;
    const auto_release_ptr<ProgressTileCallbackFactory> factory = makeFactory();
    const auto_release_ptr<renderer::ITileCallback> callback(factory->create());
    // The empty tile comes first to give 0 of 0, "n/a". The 1-pixel tile then gives 1 of 0,
    // "infinite", and the empty tile after it adds nothing, so the same text again shows that the
    // count was kept and not reset.
    callback->on_tile_end(frame.get(), 1, 0);
    callback->on_tile_end(frame.get(), 0, 0);
    callback->on_tile_end(frame.get(), 1, 0);
    EXPECT_EQ(log.texts(), lines({"n/a", "infinite", "infinite"}));
}
#endif

TEST(ProgressTileCallback, CreateHandsOutOneSharedCallback)
{
    appleseed_test::GlobalLogCapture log;
    const auto_release_ptr<renderer::Frame> frame = makeFrame("100 100", "50 50");
    const auto_release_ptr<ProgressTileCallbackFactory> factory = makeFactory();

    renderer::ITileCallback* first = factory->create();
    renderer::ITileCallback* second = factory->create();
    EXPECT_EQ(first, second);
    first->on_tile_end(frame.get(), 0, 0);
    second->on_tile_end(frame.get(), 1, 0);
    // Gives back both references from create(), which leaves only what the factory itself holds to
    // keep the callback alive.
    first->release();
    second->release();

    // Every holder has given its callback back, yet the factory still hands out the same one,
    // count and all (the sanitizers would catch a use after free).
    renderer::ITileCallback* third = factory->create();
    EXPECT_EQ(third, first);
    third->on_tile_end(frame.get(), 0, 1);
    third->release();
    // One count runs through the three pointers: separate callbacks would each have started again
    // at 25.0%.
    EXPECT_EQ(log.texts(), lines({"25.0%", "50.0%", "75.0%"}));
}

TEST(ProgressTileCallback, OutlivesTheFactoryWhileARendererHoldsIt)
{
    appleseed_test::GlobalLogCapture log;
    const auto_release_ptr<renderer::Frame> frame = makeFrame("3 1", "1 1");
    auto_release_ptr<ProgressTileCallbackFactory> factory = makeFactory();
    const auto_release_ptr<renderer::ITileCallback> callback(factory->create());
    callback->on_tile_end(frame.get(), 0, 0);
    // Drops the factory between two tiles of one frame, so the next call works only if the
    // callback's own reference keeps it alive with its count of one pixel.
    factory.reset();

    // The renderer's release at the end of the scope frees it (LeakSanitizer would report it
    // otherwise).
    callback->on_tile_end(frame.get(), 1, 0);
    EXPECT_EQ(log.texts(), lines({"33.3%", "66.7%"}));
}

TEST(ProgressTileCallbackConcurrency, ThreadsFinishingTilesAtOnceAddToOneCount)
{
    // 32 x 32 tiles of 4 pixels, dealt out to threads that each hold a callback from create(),
    // as appleseed's rendering threads do.
    const size_t tileCountX = 32, tileCount = tileCountX * tileCountX;
    // Divides 1,024 evenly, so each thread finishes 128 tiles.
    const size_t threadCount = 8;
    const auto_release_ptr<renderer::Frame> frame = makeFrame("64 64", "2 2");
    const auto_release_ptr<ProgressTileCallbackFactory> factory = makeFactory();

    appleseed_test::GlobalLogCapture log;
    std::vector<renderer::ITileCallback*> callbacks;
    // The references are taken here, one per thread, before any thread starts, so create() itself
    // is not called concurrently.
    for (size_t t = 0; t < threadCount; ++t)
        callbacks.push_back(factory->create());
    const auto finishTiles = [&](const size_t t)
    {
        // Thread t takes tiles t, t + 8, t + 16 and so on, which gives each tile to exactly one
        // thread. The index runs along the rows: tile 35 is column 35 % 32 = 3 in row 35 / 32 = 1.
        for (size_t tile = t; tile < tileCount; tile += threadCount)
            callbacks[t]->on_tile_end(frame.get(), tile % tileCountX, tile / tileCountX);
        // Releasing on the worker thread makes the reference count face concurrent use as well,
        // while other threads may still be finishing tiles.
        callbacks[t]->release();
    };
    TestUtils::onThreadsAtOnce(threadCount, finishTiles);

    // Every tile counted once, each line the count of its moment: the lines are exactly the
    // percentages of 1 to 1,024 tiles, in order.
    std::vector<std::string> expected;
    // One decimal gives at most 1,000 different texts from 0.1% to 100.0%, so some of the 1,024
    // lines repeat their neighbour. The comparison therefore needs the number of lines as well as
    // their texts.
    for (size_t done = 1; done <= tileCount; ++done)
    {
        // The longest text, "100.0%", needs 7 characters with its terminator.
        char progress[16];
        std::snprintf(progress, sizeof progress, "%.1f%%",
                      100.0 * static_cast<double>(done) / static_cast<double>(tileCount));
        expected.push_back(std::string("rendering, ") + progress + " done");
    }
    EXPECT_EQ(log.texts(), expected);
}

TEST(ProgressTileCallback, LinesReachTheToolkitThroughTheLogTarget)
{
    const TestUtils::CapturedMessages captured;
    const auto_release_ptr<VornAppleseed::VornLogTarget> target(new VornAppleseed::VornLogTarget());
    // The logger is global and outlives this test, so the target has to be removed again before
    // its pointer releases it.
    renderer::global_logger().add_target(target.get());

    const auto_release_ptr<renderer::Frame> frame = makeFrame("3 1", "1 1");
    const auto_release_ptr<ProgressTileCallbackFactory> factory = makeFactory();
    const auto_release_ptr<renderer::ITileCallback> callback(factory->create());
    for (size_t x = 0; x < 3; ++x)
        callback->on_tile_end(frame.get(), x, 0);
    renderer::global_logger().remove_target(target.get());

    std::vector<std::string> expected;
    // The prefix is what the target adds: the level, then "appleseed" as the context, in front of
    // the unchanged line.
    for (const std::string& line : lines({"33.3%", "66.7%", "100.0%"}))
        expected.push_back("INFO : appleseed : " + line);
    EXPECT_EQ(captured.lines(), expected);
}

TEST(ProgressTileCallback, CountIsRightWhateverTheLogTargetDoes)
{
    // A target that throws on the line of the frame's last tile, as a failing message handler
    // would.
    class ThrowingTarget : public foundation::ILogTarget
    {
    public:
        // Does nothing because the target is a local variable, which must not be deleted through a
        // release.
        void release() override {}
        void write(const foundation::LogMessage::Category, const char*, const size_t, const char*,
                   const char* message) override
        {
            // Only the fourth of four equal tiles produces this text, so the first three calls
            // return normally.
            if (std::string(message) == "rendering, 100.0% done")
                throw std::runtime_error("target failed");
        }
    };

    const auto_release_ptr<renderer::Frame> frame = makeFrame("100 100", "50 50");
    const auto_release_ptr<ProgressTileCallbackFactory> factory = makeFactory();
    // Lives outside the block below so that the same callback, with whatever count the exception
    // left, is used for the next frame.
    const auto_release_ptr<renderer::ITileCallback> callback(factory->create());
    {
        ThrowingTarget target;
        renderer::global_logger().add_target(&target);
        callback->on_tile_end(frame.get(), 0, 0);
        callback->on_tile_end(frame.get(), 1, 0);
        callback->on_tile_end(frame.get(), 0, 1);
        // The exception comes out through on_tile_end() to the caller, after the last tile has
        // been reported to the target.
        EXPECT_THROW(callback->on_tile_end(frame.get(), 1, 1), std::runtime_error);
        // Must come before the end of the block, or the global logger would keep a pointer to a
        // destroyed target.
        renderer::global_logger().remove_target(&target);
    }

    // The next frame, without a frame-begin call to reset anything, starts from zero.
    appleseed_test::GlobalLogCapture log;
    // If the throw had skipped the reset, the count would go from 10,000 to 12,500 pixels and the
    // line would read 125.0%.
    callback->on_tile_end(frame.get(), 0, 0);
    EXPECT_EQ(log.texts(), lines({"25.0%"}));
}
