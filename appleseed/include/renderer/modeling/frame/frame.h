#pragma once

#include "foundation/image/canvasproperties.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

#include <memory>

namespace foundation
{
class Image;
class Tile;
} // namespace foundation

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

    // The "camera" parameter: the name of the scene's camera that the frame is seen through, or
    // null when the parameter is absent.
    const char* get_active_camera_name() const;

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
    // A new frame owned by the caller, with a copy of params (which the project file writer
    // writes as they are: "camera", "resolution", "tile_size", "filter", "filter_size",
    // "crop_window", "denoiser", ... as appleseed reads them). Reads "resolution" ("W H", default
    // "512 512"; zero allowed) and "tile_size" ("TW TH", default "32 32"; both positive). A value
    // that is not two such integers is reported through the global logger (error) and replaced by
    // its default.
    static foundation::auto_release_ptr<Frame> create(const char* name, const ParamArray& params);

    // Beyond appleseed's API, for tests only (the library never calls it, and a real appleseed
    // does not have it): a frame named `name` with no parameters that takes ownership of `image`,
    // so that a test can render into canvas properties no resolution produces, such as a pixel
    // count edited to 0 while tiles exist. Throws std::invalid_argument for a null image.
    static foundation::auto_release_ptr<Frame>
    create_with_image_for_testing(const char* name,
                                  foundation::auto_release_ptr<foundation::Image> image);
};

} // namespace renderer
