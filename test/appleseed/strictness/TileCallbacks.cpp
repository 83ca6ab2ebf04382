// compiles alone: tile callbacks written against appleseed 2.1's interface, which tells tiles by
// their frame and coordinates only. Instantiating the one made from the interface itself shows
// that nothing else is left to override.
#include "renderer/api/rendering.h"

#include <cstddef>

class TileCounter : public renderer::ITileCallback
{
public:
    void release() override { delete this; }
    void on_tiled_frame_begin(const renderer::Frame*) override { m_tiles = 0; }
    void on_tiled_frame_end(const renderer::Frame*) override {}
    void on_tile_begin(const renderer::Frame*, const size_t, const size_t) override {}
    void on_tile_end(const renderer::Frame*, const size_t, const size_t) override { ++m_tiles; }
    void on_progressive_frame_update(const renderer::Frame*) override {}

    size_t tiles() const { return m_tiles; }

private:
    size_t m_tiles = 0;
};

// The base's empty events, one of them overridden.
class TileEndCounter : public renderer::TileCallbackBase
{
public:
    void release() override { delete this; }
    void on_tile_end(const renderer::Frame*, const size_t, const size_t) override { ++m_tiles; }

    size_t tiles() const { return m_tiles; }

private:
    size_t m_tiles = 0;
};

class TileCounterFactory : public renderer::ITileCallbackFactory
{
public:
    void release() override { delete this; }
    renderer::ITileCallback* create() override
    {
        if (m_made++ % 2 == 0)
            return new TileCounter();
        return new TileEndCounter();
    }

private:
    size_t m_made = 0;
};

renderer::ITileCallbackFactory* make_factory()
{
    return new TileCounterFactory();
}
