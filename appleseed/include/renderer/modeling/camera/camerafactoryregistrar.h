#pragma once

#include "foundation/utility/searchpaths.h"
#include "main/dllsymbol.h"

#include <memory>

namespace renderer
{

class ICameraFactory;

// Knows the factories of the built-in camera models: "pinhole_camera", "thinlens_camera" and
// "orthographic_camera".
class APPLESEED_DLLSYMBOL CameraFactoryRegistrar
{
public:
    // The search paths are accepted for compatibility; the built-in models need none.
    explicit CameraFactoryRegistrar(
        const foundation::SearchPaths& search_paths = foundation::SearchPaths());
    ~CameraFactoryRegistrar();

    CameraFactoryRegistrar(const CameraFactoryRegistrar&) = delete;
    CameraFactoryRegistrar& operator=(const CameraFactoryRegistrar&) = delete;

    // The factory of the model, owned by the registrar; null for an unknown model.
    const ICameraFactory* lookup(const char* name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace renderer
