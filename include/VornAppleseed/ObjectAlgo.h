#ifndef VORNAPPLESEED_OBJECT_ALGO_H
#define VORNAPPLESEED_OBJECT_ALGO_H

#include "VornAppleseed/Export.h"

#include <vector>

namespace Vorn
{
class Object;
} // namespace Vorn

namespace renderer
{
class Object;
} // namespace renderer

namespace VornAppleseed
{
struct SubdivisionOptions;
} // namespace VornAppleseed

// The door through which a renderer back-end hands toolkit objects to the library.
//
// Principles: the only kind of object converted is VornScene::MeshPrimitive (and classes derived
// from it); the result is a new appleseed object that the caller owns and destroys with
// release(). Inputs are only read. Failures throw Vorn::Exception and leave nothing allocated;
// warnings about unusable optional mesh data go to Vorn::msg (see MeshAlgo.h). No state, no locks:
// concurrent calls on different objects are independent.
// Null: a null object or sample is refused with the texts below, before anything is created.

namespace VornAppleseed
{
namespace ObjectAlgo
{

// True when convert() would accept `object`: a non-null mesh primitive or an object of a class
// derived from it. Never throws.
VORNAPPLESEED_API bool isPrimitiveSupported(const Vorn::Object* object);

// The appleseed mesh object (entity name "mesh") for one mesh at one moment, as
// MeshAlgo::convert(object). Throws Vorn::Exception "AppleseedRenderer: Unsupported primitive"
// for null or any object that is not a mesh primitive; the mesh conversion's exceptions pass
// through unchanged.
VORNAPPLESEED_API renderer::Object* convert(const Vorn::Object* object);

// convert(object) of a subdivision cage refined by `options` first, as
// MeshAlgo::convert(object, options) (see MeshAlgo.h): the same object for level 0 or a mesh that
// is not "catmullClark". Throws "AppleseedRenderer: Unsupported primitive" as convert(object)
// does, then what MeshAlgo::convert(object, options) throws.
VORNAPPLESEED_API renderer::Object* convert(const Vorn::Object* object,
                                            const SubdivisionOptions& options);

// The appleseed mesh object with deformation keys for one mesh given as `samples` at `times`,
// shown over the shutter from `shutterOpen` to `shutterClose`. When the number of samples is a
// power of two and the times match the shutter ends and are evenly spaced (each within a relative
// tolerance of 1%, or an absolute 0.01 next to zero), the samples are converted as they are,
// without any copy; otherwise they are first resampled with MotionAlgo::resamplePrimitiveKeys.
// Throws Vorn::Exception, before anything is created:
// - "Number of motion samples and times must be equal." when their lengths differ;
// - "Number of motion samples must be at least 1." for no samples;
// - "Motion sample time <i> is not finite." for the first time that is infinite or not a number;
// - "Shutter times must be finite." when a shutter end is infinite or not a number;
// - "Motion sample times must be in ascending order." when a time is below the one before it;
// - "Unsupported primitive" when samples[0] is null or not a mesh primitive;
// - "Inconsistent object types." when a later sample is null or not of samples[0]'s exact type.
// The exceptions of the resampling and of MeshAlgo::convert(samples) pass through, after the
// resampled objects have been dropped. Warns as MeshAlgo::convert(samples); where the samples
// are resampled, the motion sample a warning names is one of the resampled samples, numbered from
// 0 at shutter open.
VORNAPPLESEED_API renderer::Object* convert(const std::vector<const Vorn::Object*>& samples,
                                            const std::vector<float>& times, float shutterOpen,
                                            float shutterClose);

// The same with `options`: samples[0] a subdivision cage to refine (see MeshAlgo.h), the samples
// are checked as above, resampled if their times ask for it (refinement is linear in the
// positions, so resampled cages give the resampled refined meshes) and converted by
// MeshAlgo::convert(samples, options); otherwise exactly the entry above. Throws "Subdivision
// level <n> is outside 0 to 8." first, then the texts above and those of
// MeshAlgo::convert(samples, options).
VORNAPPLESEED_API renderer::Object* convert(const std::vector<const Vorn::Object*>& samples,
                                            const std::vector<float>& times, float shutterOpen,
                                            float shutterClose, const SubdivisionOptions& options);

} // namespace ObjectAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_OBJECT_ALGO_H
