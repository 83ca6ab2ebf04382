#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

#include <memory>

namespace foundation
{
class Image;
}

namespace renderer
{

class ParamArray;

// The image being rendered: four float channels, tiled.
class APPLESEED_DLLSYMBOL Frame : public Entity
{
public:
    // The class id shared by every frame.
    static foundation::UniqueID get_class_uid();

    void release() override;

    // The frame's image, alive as long as the frame.
    foundation::Image& image() const;

private:
    friend class FrameFactory;

    Frame(const char* name, const ParamArray& params);
    ~Frame() override;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

class APPLESEED_DLLSYMBOL FrameFactory
{
public:
    // A new frame owned by the caller, with a copy of params. Reads "resolution" ("W H", default
    // "512 512"; zero allowed) and "tile_size" ("TW TH", default "32 32"; both positive). A value
    // that is not two such integers is reported through the global logger (error) and replaced by
    // its default.
    static foundation::auto_release_ptr<Frame> create(const char* name, const ParamArray& params);
};

} // namespace renderer
