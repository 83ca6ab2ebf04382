#include "VornAppleseed/CameraAlgo.h"

#include "Vorn/Exception.h"
#include "VornScene/Camera.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "renderer/api/camera.h"
#include "renderer/api/utility.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>

#include <string>

renderer::Camera* VornAppleseed::CameraAlgo::convert(const VornScene::Camera* camera)
{
    // Everything that can refuse the camera comes before anything is built.
    if (camera == nullptr)
    {
        throw Vorn::Exception("Camera is null.");
    }
    const std::string& projection = camera->getProjection();
    const bool perspective = projection == "perspective";
    if (!perspective && projection != "orthographic")
    {
        throw Vorn::Exception("Unknown camera projection");
    }

    renderer::ParamArray params;

    // appleseed's shutter opens and closes over an interval each; the toolkit's does so at once.
    const Imath::V2f shutter = camera->getShutter();
    params.insert("shutter_open_begin_time", shutter[0]);
    params.insert("shutter_open_end_time", shutter[0]);
    params.insert("shutter_close_begin_time", shutter[1]);
    params.insert("shutter_close_end_time", shutter[1]);

    const char* model = "orthographic_camera";
    Imath::V2f shift = camera->getApertureOffset();
    // Imath sizes an empty box (max < min on either axis) as zero on both axes.
    Imath::V2f film = camera->frustum().size();

    if (perspective)
    {
        // The frustum lies on the plane at distance 1; appleseed wants the film at the focal
        // length, in world units.
        const float worldScale = camera->getFocalLengthWorldScale();
        const float focalLength = worldScale * camera->getFocalLength();
        params.insert("focal_length", focalLength);
        film *= focalLength;
        shift *= worldScale;

        if (camera->getFStop() == 0.0f)
        {
            model = "pinhole_camera";
        }
        else
        {
            model = "thinlens_camera";
            params.insert("f_stop", camera->getFStop());
            params.insert("autofocus_enabled", "false");
            params.insert("focal_distance", camera->getFocusDistance());
        }
    }

    params.insert("film_dimensions",
                  foundation::to_string(film.x) + " " + foundation::to_string(film.y));
    params.insert("shift_x", shift.x);
    params.insert("shift_y", shift.y);

    const renderer::CameraFactoryRegistrar registrar{foundation::SearchPaths()};
    foundation::auto_release_ptr<renderer::Camera> result =
        registrar.lookup(model)->create("camera", params);
    return result.release();
}
