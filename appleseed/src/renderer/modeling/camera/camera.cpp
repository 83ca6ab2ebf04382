/*
 * Implements the camera base class, the built-in camera models and the registrar that finds their
 * factories. A caller looks a factory up by model name, then calls create(), which returns a
 * BuiltinCamera carrying that model name. The three factories share all their code through
 * BuiltinCameraFactory and differ only in the string they pass to it.
 */
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/builtincamerafactory.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/modeling/camera/orthographiccamera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/camera/thinlenscamera.h"

#include "renderer/utility/paramarray.h"

#include <cstring>
#include <memory>

namespace renderer
{

namespace
{

// The built-in models differ only in their model name, as no projection is computed.
class BuiltinCamera : public Camera
{
public:
    BuiltinCamera(const char* model, const char* name, const ParamArray& params)
        : Camera(name, params), m_model(model)
    {
    }

    // Cameras must be allocated with new, as create() does, because they delete themselves here.
    void release() override { delete this; }

    const char* get_model() const override { return m_model; }

private:
    // The pointer is kept, not the text, so the string must outlive the camera; the factories here
    // pass literals.
    const char* const m_model;
};

// Lets unique_ptr dispose of a factory through release(), as the interface expects, instead of
// deleting it directly.
struct FactoryReleaser
{
    void operator()(ICameraFactory* factory) const { factory->release(); }
};

} // namespace

foundation::UniqueID Camera::get_class_uid()
{
    // Drawn once, on the first call, so every camera reports the same class id.
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Camera::Camera(const char* name, const ParamArray& params)
    : ConnectableEntity(get_class_uid(), params)
{
    set_name(name);
}

Camera::~Camera() = default;

TransformSequence& Camera::transform_sequence()
{
    return m_transform_sequence;
}

const TransformSequence& Camera::transform_sequence() const
{
    return m_transform_sequence;
}

BuiltinCameraFactory::BuiltinCameraFactory(const char* model) : m_model(model) {}

void BuiltinCameraFactory::release()
{
    delete this;
}

const char* BuiltinCameraFactory::get_model() const
{
    return m_model;
}

foundation::auto_release_ptr<Camera> BuiltinCameraFactory::create(const char* name,
                                                                  const ParamArray& params) const
{
    return foundation::auto_release_ptr<Camera>(new BuiltinCamera(m_model, name, params));
}

PinholeCameraFactory::PinholeCameraFactory() : BuiltinCameraFactory("pinhole_camera") {}

ThinLensCameraFactory::ThinLensCameraFactory() : BuiltinCameraFactory("thinlens_camera") {}

OrthographicCameraFactory::OrthographicCameraFactory() : BuiltinCameraFactory("orthographic_camera")
{
}

struct CameraFactoryRegistrar::Impl
{
    // Created with the registrar and released with it.
    std::unique_ptr<ICameraFactory, FactoryReleaser> m_factories[3] = {
        std::unique_ptr<ICameraFactory, FactoryReleaser>(new PinholeCameraFactory()),
        std::unique_ptr<ICameraFactory, FactoryReleaser>(new ThinLensCameraFactory()),
        std::unique_ptr<ICameraFactory, FactoryReleaser>(new OrthographicCameraFactory())};
};

// The search paths are ignored: only the built-in factories are registered.
CameraFactoryRegistrar::CameraFactoryRegistrar(const foundation::SearchPaths&) : impl(new Impl()) {}

CameraFactoryRegistrar::~CameraFactoryRegistrar() = default;

const ICameraFactory* CameraFactoryRegistrar::lookup(const char* name) const
{
    // strcmp() must not be given null, so a null name is treated as an unknown model.
    if (!name)
        return nullptr;
    for (const auto& factory : impl->m_factories)
    {
        // The match is exact and case-sensitive. The registrar keeps ownership, so the returned
        // pointer must not be used after the registrar is destroyed.
        if (std::strcmp(factory->get_model(), name) == 0)
            return factory.get();
    }
    return nullptr;
}

} // namespace renderer
