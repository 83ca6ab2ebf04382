// Motion samples through the motion entry and the resampler: any count, mismatched or foreign
// samples, times and shutters of any value. Only Vorn::Exception escapes; a result has a
// power-of-two number of keys covering the samples, finite key positions for finite samples, and
// appleseed's invariants; the resampler makes exactly that many samples or none; inputs unchanged.

#include "FuzzInput.h"
#include "MeshInput.h"

#include "VornAppleseed/MotionAlgo.h"
#include "VornAppleseed/ObjectAlgo.h"

#include "VornScene/Camera.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

// Doubles from 1 until n is reached: 5 passes through 1, 2 and 4 to give 8, while 0 and 1 both
// give 1.
size_t powerOfTwoAtLeast(size_t n)
{
    size_t result = 1;
    while (result < n)
        result *= 2;
    return result;
}

// Half the draws may be special values such as NaN or infinity; the others are finite and within a
// million either way.
float time(FuzzInput::Source& in)
{
    return in.boolean() ? in.anyFloat() : in.finite(1e6f);
}

// Whether every "P" value of every mesh sample is finite: only then must the keys be, since the
// positions are passed through as they are.
bool finitePositions(const std::vector<Vorn::ObjectPtr>& samples)
{
    for (const Vorn::ObjectPtr& sample : samples)
    {
        const auto* mesh = Vorn::runTimeCast<const VornScene::MeshPrimitive>(sample.get());
        // The value-initialised iterator just gives the conditional its second operand when there
        // is no mesh. It is not compared with anything, because the test of mesh below
        // short-circuits first.
        const auto found = mesh ? mesh->variables.find("P") : decltype(mesh->variables.end())();
        // Null samples, other objects and meshes without "P" hold no positions to judge, so they
        // do not make the result false.
        if (!mesh || found == mesh->variables.end())
            continue;
        if (const auto* p = Vorn::runTimeCast<const Vorn::V3fVectorData>(found->second.data.get()))
            for (const Imath::V3f& point : p->readable())
                if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
                    return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    const Imath::V2i divisions(in.in(1, 3), in.in(1, 3));
    const VornScene::MeshPrimitivePtr base = VornScene::MeshPrimitive::createPlane(
        Imath::Box2f(Imath::V2f(-1.0f), Imath::V2f(1.0f)), divisions);

    std::vector<Vorn::ObjectPtr> samples;
    for (int n = in.in(0, 5); n > 0; --n)
    {
        // Seven draws in ten take the default branch, a copy of the plane with moved points. These
        // samples share one topology, so conversions can succeed; the other three bring null, a
        // camera or an unrelated mesh.
        switch (in.in(0, 9))
        {
        case 0:
            samples.push_back(nullptr);
            break;
        case 1:
            samples.push_back(new VornScene::Camera());
            break;
        case 2:
        {
            const VornScene::MeshPrimitivePtr other = MeshInput::mesh(in);
            // A refused mesh is replaced by an unmoved copy of the plane, so this case adds no
            // null sample.
            samples.push_back(other ? other : base->copy());
            break;
        }
        default:
        {
            const VornScene::MeshPrimitivePtr sample =
                static_cast<VornScene::MeshPrimitive*>(base->copy().get());
            auto& p = sample->variables["P"];
            // The points are copied, changed and stored as a new data object, so nothing the
            // sample might share with base is written to.
            std::vector<Imath::V3f> points =
                static_cast<const Vorn::V3fVectorData*>(p.data.get())->readable();
            for (Imath::V3f& point : points)
                point += Imath::V3f(in.finite(1e3f), in.finite(1e3f), in.finite(1e3f));
            p.data = new Vorn::V3fVectorData(points);
            samples.push_back(sample);
            break;
        }
        }
    }
    // One draw in nine gives one time more than there are samples, to try mismatched counts.
    std::vector<float> times(samples.size() + size_t(in.in(0, 8) == 0));
    for (float& t : times)
        t = time(in);
    if (in.boolean())
        std::sort(times.begin(), times.end());
    // Placed after the sort so that the NaN stays at the drawn position. The emptiness test keeps
    // size() - 1 from wrapping round.
    if (in.in(0, 15) == 0 && !times.empty())
        times[in.in<size_t>(0, times.size() - 1)] = std::nanf("");
    const float shutterOpen = time(in);
    // The offset may be negative, so the shutter can close before it opens in either form.
    const float shutterClose = in.boolean() ? shutterOpen + in.finite(1e3f) : time(in);

    // The raw pointers are borrowed from samples, which has to stay alive and unchanged through
    // both calls. Null entries are kept, so that positions still match the times.
    std::vector<const Vorn::Object*> raw;
    std::vector<Vorn::ObjectPtr> copies;
    for (const Vorn::ObjectPtr& sample : samples)
    {
        raw.push_back(sample.get());
        copies.push_back(sample ? sample->copy() : nullptr);
    }
    // Both entries are held to this number: 3 samples need 4 keys, 5 need 8.
    const size_t keys = powerOfTwoAtLeast(samples.size());

    foundation::auto_release_ptr<renderer::Object> object;
    if (FuzzInput::onlyVornExceptions(
            [&] {
                object.reset(
                    VornAppleseed::ObjectAlgo::convert(raw, times, shutterOpen, shutterClose));
            }))
    {
        const auto& mesh = static_cast<const renderer::MeshObject&>(*object);
        MeshInput::checkMeshObject(mesh);
        // Segments lie between keys, so 8 keys mean 7 segments.
        FuzzInput::check(mesh.get_motion_segment_count() + 1 == keys,
                         "key count is not the samples' power of two");
        const bool finiteSamples = finitePositions(samples);
        // With a non-finite sample the condition is false at once and no pose is looked at.
        for (size_t j = 0; finiteSamples && j < mesh.get_motion_segment_count(); ++j)
        {
            for (size_t i = 0; i < mesh.get_vertex_count(); ++i)
            {
                const renderer::GVector3& p = mesh.get_vertex_pose(i, j);
                FuzzInput::check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
                                 "a key position is not finite");
            }
        }
    }

    // Starts with one entry so that a refusal has to empty the vector and a success may not append
    // to it: with 4 keys, appending would leave 5.
    std::vector<Vorn::ObjectPtr> resampled(1, base);
    const bool made = FuzzInput::onlyVornExceptions(
        [&]
        {
            VornAppleseed::MotionAlgo::resamplePrimitiveKeys(raw, times, shutterOpen, shutterClose,
                                                             resampled);
        });
    FuzzInput::check(made ? resampled.size() == keys : resampled.empty(),
                     "resampled holds the wrong number of samples");

    // Runs after both calls, so a change made by either one is caught. Null samples have nothing
    // to compare.
    for (size_t i = 0; i < samples.size(); ++i)
    {
        FuzzInput::check(!samples[i] || samples[i]->isEqualTo(copies[i].get()),
                         "an input sample changed");
    }
    return 0;
}
