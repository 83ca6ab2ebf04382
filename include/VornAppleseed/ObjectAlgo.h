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
// Principles: the kinds of object converted are VornScene::MeshPrimitive and
// VornScene::CurvesPrimitive (and classes derived from them); the result is a new appleseed object
// (a renderer::MeshObject or a renderer::CurveObject) that the caller owns and destroys with
// release(). Inputs are only read. Failures throw Vorn::Exception and leave nothing allocated;
// warnings about unusable optional data go to Vorn::msg (see MeshAlgo.h and CurvesAlgo.h). No
// state, no locks: concurrent calls on different objects are independent.
// Null: a null object or sample is refused with the texts below, before anything is created.

namespace VornAppleseed
{
namespace ObjectAlgo
{

// True when convert() would accept `object`: a non-null mesh or curves primitive, or an object of
// a class derived from one. Never throws.
VORNAPPLESEED_API bool isPrimitiveSupported(const Vorn::Object* object);

// The appleseed object for one mesh or curves at one moment: the mesh object (entity name "mesh")
// of MeshAlgo::convert(object), or the curve object (entity name "curves") of
// CurvesAlgo::convert(object). Throws Vorn::Exception "AppleseedRenderer: Unsupported primitive"
// for null or any other object; the conversions' exceptions pass through unchanged.
VORNAPPLESEED_API renderer::Object* convert(const Vorn::Object* object);

// convert(object) of a subdivision cage refined by `options` first, as
// MeshAlgo::convert(object, options) (see MeshAlgo.h): the same object for level 0, a mesh that
// is not "catmullClark", or curves, which subdivision does not concern. Throws "AppleseedRenderer:
// Unsupported primitive" as convert(object) does, then, whatever the object, "Subdivision level
// <n> is outside 0 to 8.", then what MeshAlgo::convert(object, options) or
// CurvesAlgo::convert(object) throws.
VORNAPPLESEED_API renderer::Object* convert(const Vorn::Object* object,
                                            const SubdivisionOptions& options);

// The appleseed object for one mesh or curves given as `samples` at `times`, shown over the
// shutter from `shutterOpen` to `shutterClose`.
//
// A mesh becomes a mesh object with deformation keys. When the number of samples is a power of
// two and the times match the shutter ends and are evenly spaced (each within a relative tolerance
// of 1%, or an absolute 0.01 next to zero), the samples are converted as they are, without any
// copy; otherwise they are first resampled with MotionAlgo::resamplePrimitiveKeys. Warns as
// MeshAlgo::convert(samples); where the samples are resampled, the motion sample a warning names
// is one of the resampled samples, numbered from 0 at shutter open.
//
// Curves have no motion in appleseed 2.1: once every sample is checked, the one whose time is
// nearest the middle of the shutter (the earlier of two as near) is converted by
// CurvesAlgo::convert, with its warnings, the other samples' variables unread; then, with two
// samples or more, one warning (context "ToAppleseedCurvesConverter::doConversion") says so:
// - "Curves are not deformation-blurred: only motion sample <i> (time <t>, the nearest the
//   shutter's middle) is converted."
//
// Throws Vorn::Exception, before anything is created:
// - "Number of motion samples and times must be equal." when their lengths differ;
// - "Number of motion samples must be at least 1." for no samples;
// - "Motion sample time <i> is not finite." for the first time that is infinite or not a number;
// - "Shutter times must be finite." when a shutter end is infinite or not a number;
// - "Motion sample times must be in ascending order." when a time is below the one before it;
// - "Unsupported primitive" when samples[0] is null or neither a mesh nor a curves primitive;
// - "Inconsistent object types." when a later sample is null or not of samples[0]'s exact type;
// - "Inconsistent curves: motion sample <i> differs from motion sample 0 in its vertex counts,
//   basis or periodicity." for the first later sample of curves that does (two bases differ
//   where an entry of one is neither equal to the other's nor of the same bits, so that samples
//   of one basis holding not-a-number are one, and refused as unsupported as one sample is).
// The exceptions of the resampling and of MeshAlgo::convert(samples), or of CurvesAlgo::convert
// of the chosen sample, pass through, after the resampled objects have been dropped.
VORNAPPLESEED_API renderer::Object* convert(const std::vector<const Vorn::Object*>& samples,
                                            const std::vector<float>& times, float shutterOpen,
                                            float shutterClose);

// The same with `options`: samples[0] a subdivision cage to refine (see MeshAlgo.h), the samples
// are checked as above, resampled if their times ask for it (refinement is linear in the
// positions, so resampled cages give the resampled refined meshes) and converted by
// MeshAlgo::convert(samples, options); otherwise (curves included) exactly the entry above.
// Throws "Subdivision level <n> is outside 0 to 8." first, whatever the samples, then the texts
// above and those of MeshAlgo::convert(samples, options).
VORNAPPLESEED_API renderer::Object* convert(const std::vector<const Vorn::Object*>& samples,
                                            const std::vector<float>& times, float shutterOpen,
                                            float shutterClose, const SubdivisionOptions& options);

} // namespace ObjectAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_OBJECT_ALGO_H
