#ifndef VORNAPPLESEED_CAMERA_ALGO_H
#define VORNAPPLESEED_CAMERA_ALGO_H

#include "VornAppleseed/Export.h"

namespace VornScene
{
class Camera;
} // namespace VornScene

namespace renderer
{
class Camera;
} // namespace renderer

// Toolkit cameras to appleseed cameras.
//
// Principles: the toolkit camera is only read. The returned camera is new, named "camera", and
// belongs to the caller (dispose of it with release()); it carries no transform, since placing it
// is the caller's business. Its parameters are texts: numbers as foundation::to_string writes a
// float (six significant digits), written only for the keys its model uses. No value is validated
// and nothing is logged. No state is kept, so conversions may run on several threads at once.
// A null pointer argument is refused with Vorn::Exception "<Argument> is null."; every refusal
// comes before anything is created.
//
// Thrown:
// - "Camera is null."
// - "Unknown camera projection"

namespace VornAppleseed
{
namespace CameraAlgo
{

// A new appleseed camera for `camera` (null is refused: "Camera is null."). The model follows the
// projection: "perspective" gives "pinhole_camera" for an f-stop of exactly zero (-0 included) and
// "thinlens_camera" for any other (negative and NaN included); "orthographic" gives
// "orthographic_camera". A perspective camera's film size and shift are scaled by the focal length
// and the world scale; an orthographic camera's are used as read. An empty frustum gives film
// dimensions "0 0". Throws Vorn::Exception "Unknown camera projection" for any other projection
// (the match is case-sensitive).
VORNAPPLESEED_API renderer::Camera* convert(const VornScene::Camera* camera);

} // namespace CameraAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_CAMERA_ALGO_H
