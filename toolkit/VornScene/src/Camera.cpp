/*
 * Holds a camera's settings as plain values and derives the screen window from them. The setters
 * store what they are given, with no range checks, and nothing derived is cached, so they may be
 * called in any order and frustum() works from the current values each time.
 */
#include "VornScene/Camera.h"

namespace VornScene
{

Camera::Camera()
    : m_shutter(0.0f, 0.0f), m_projection("perspective"), m_aperture(36.0f, 24.0f),
      m_apertureOffset(0.0f, 0.0f), m_focalLength(35.0f), m_focalLengthWorldScale(0.1f),
      m_fStop(0.0f), m_focusDistance(1.0f)
{
}

Camera::~Camera() = default;

Imath::V2f Camera::getShutter() const
{
    return m_shutter;
}

void Camera::setShutter(const Imath::V2f& shutter)
{
    m_shutter = shutter;
}

const std::string& Camera::getProjection() const
{
    return m_projection;
}

void Camera::setProjection(const std::string& projection)
{
    m_projection = projection;
}

Imath::V2f Camera::getAperture() const
{
    return m_aperture;
}

void Camera::setAperture(const Imath::V2f& aperture)
{
    m_aperture = aperture;
}

Imath::V2f Camera::getApertureOffset() const
{
    return m_apertureOffset;
}

void Camera::setApertureOffset(const Imath::V2f& offset)
{
    m_apertureOffset = offset;
}

float Camera::getFocalLength() const
{
    return m_focalLength;
}

void Camera::setFocalLength(float focalLength)
{
    m_focalLength = focalLength;
}

float Camera::getFocalLengthWorldScale() const
{
    return m_focalLengthWorldScale;
}

void Camera::setFocalLengthWorldScale(float scale)
{
    m_focalLengthWorldScale = scale;
}

float Camera::getFStop() const
{
    return m_fStop;
}

void Camera::setFStop(float fStop)
{
    m_fStop = fStop;
}

float Camera::getFocusDistance() const
{
    return m_focusDistance;
}

void Camera::setFocusDistance(float distance)
{
    m_focusDistance = distance;
}

// The offset is added before the division, so it is in the same unit as the aperture. For
// "perspective" the window lies at distance 1: the default 36 x 24 aperture and focal length 35
// give about ±0.514 by ±0.343. The shared unit cancels out, so m_focalLengthWorldScale plays no
// part. Any other projection name keeps the window in aperture units.
Imath::Box2f Camera::frustum() const
{
    const Imath::V2f halfAperture = m_aperture / 2.0f;
    Imath::V2f min = -halfAperture + m_apertureOffset;
    Imath::V2f max = halfAperture + m_apertureOffset;
    if (m_projection == "perspective")
    {
        min /= m_focalLength;
        max /= m_focalLength;
    }
    // The two-corner constructor keeps min > max as given, so an inverted window stays empty.
    return Imath::Box2f(min, max);
}

bool Camera::isEqualTo(const Vorn::Object* other) const
{
    const Camera* camera = static_cast<const Camera*>(other);
    // The base comparison must stay first: the camera's own fields are read through the cast
    // pointer only once it has passed.
    return Vorn::Object::isEqualTo(other) && m_shutter == camera->m_shutter &&
           m_projection == camera->m_projection && m_aperture == camera->m_aperture &&
           m_apertureOffset == camera->m_apertureOffset && m_focalLength == camera->m_focalLength &&
           m_focalLengthWorldScale == camera->m_focalLengthWorldScale &&
           m_fStop == camera->m_fStop && m_focusDistance == camera->m_focusDistance;
}

Vorn::ObjectPtr Camera::doCopy() const
{
    return new Camera(*this);
}

} // namespace VornScene
