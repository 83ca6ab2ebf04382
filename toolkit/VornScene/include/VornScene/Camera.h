#ifndef VORNSCENE_CAMERA_H
#define VORNSCENE_CAMERA_H

#include "Vorn/Object.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>

#include <string>

namespace VornScene
{

// A camera described the way a film camera is: a projection, a film back (the aperture, in
// millimetres for a perspective camera, in world units for an orthographic one), a lens and a
// shutter. Every value is stored as given; nothing is validated, so that renderers see exactly what
// was set. Cameras are plain values: not thread-safe for writing, safe to read from many threads.
class Camera : public Vorn::Object
{
public:
    VORN_DECLARE_OBJECT(Camera, Vorn::Object, Vorn::CameraTypeId);

    // A perspective camera with the defaults listed at each getter.
    Camera();

    // Shutter open and close times, in frames relative to the current one. Default (0, 0).
    Imath::V2f getShutter() const;
    void setShutter(const Imath::V2f& shutter);

    // "perspective" (the default), "orthographic" or any other name, kept as given.
    const std::string& getProjection() const;
    void setProjection(const std::string& projection);

    // Film back size. Default (36, 24).
    Imath::V2f getAperture() const;
    void setAperture(const Imath::V2f& aperture);

    // Shift of the film back from the lens axis, in the aperture's unit. Default (0, 0).
    Imath::V2f getApertureOffset() const;
    void setApertureOffset(const Imath::V2f& offset);

    // Focal length, in the aperture's unit. Default 35.
    float getFocalLength() const;
    void setFocalLength(float focalLength);

    // World units per aperture unit: 0.1 (the default) reads millimetres as centimetres.
    float getFocalLengthWorldScale() const;
    void setFocalLengthWorldScale(float scale);

    // Lens f-number. Default 0, which means a pinhole: no depth of field.
    float getFStop() const;
    void setFStop(float fStop);

    // Distance to the plane in focus, in world units. Default 1.
    float getFocusDistance() const;
    void setFocusDistance(float distance);

    // The screen window the camera sees, in float arithmetic:
    // - "perspective": min = (-aperture / 2 + apertureOffset) / focalLength and
    //   max = (aperture / 2 + apertureOffset) / focalLength, the window on the plane at distance 1;
    //   a zero focal length gives infinite or NaN bounds;
    // - any other projection: min = -aperture / 2 + apertureOffset, max = aperture / 2 + offset.
    // A negative aperture component (or a negative focal length) yields a box with min > max, which
    // Imath reports as empty. Never throws.
    Imath::Box2f frustum() const;

    // True for another Camera holding the same values (floats compared with ==).
    bool isEqualTo(const Vorn::Object* other) const override;

protected:
    ~Camera() override;

    Vorn::ObjectPtr doCopy() const override;

private:
    Imath::V2f m_shutter;
    std::string m_projection;
    Imath::V2f m_aperture;
    Imath::V2f m_apertureOffset;
    float m_focalLength;
    float m_focalLengthWorldScale;
    float m_fStop;
    float m_focusDistance;
};

VORN_DECLARE_PTR(Camera)

} // namespace VornScene

#endif // VORNSCENE_CAMERA_H
