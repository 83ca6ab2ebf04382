// The mesh entries with subdivision options: a cage to refine goes through OpenSubdiv (see
// OpenSubdivRefinement.cpp) and its refined meshes through the entries without options; anything
// else goes to those entries as it is.

#include "MeshSubdivision.h"

#include "MessageText.h"

#include "SampleCount.h"
#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#if VORNAPPLESEED_WITH_OPENSUBDIV
#include "OpenSubdivRefinement.h"
#endif

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/Object.h"

#include "renderer/api/object.h"

#include <vector>

namespace
{

// The refined samples, or none when the cage is to be converted as it is.
std::vector<Vorn::ObjectPtr> refine(const std::vector<const VornScene::MeshPrimitive*>& samples,
                                    const VornAppleseed::SubdivisionOptions& options)
{
#if VORNAPPLESEED_WITH_OPENSUBDIV
    return VornAppleseed::MeshAlgo::Detail::refineWithOpenSubdiv(samples, options);
#else
    (void)samples;
    (void)options;
    throw Vorn::Exception("Subdivision is off: VornAppleseed was built without OpenSubdiv.");
#endif
}

const Vorn::Object* objectOf(const Vorn::Object* sample)
{
    return sample;
}

const Vorn::Object* objectOf(const boost::intrusive_ptr<Vorn::Object>& sample)
{
    return sample.get();
}

template <typename Samples>
renderer::MeshObject* convertSamples(const Samples& samples,
                                     const VornAppleseed::SubdivisionOptions& options)
{
    using VornAppleseed::MeshAlgo::convert;
    // What the conversion refuses before it reads a mesh (no samples, a number of them that is not
    // a power of two, a sample that is not a mesh) goes to it, to be refused as it does.
    const size_t count = samples.size();
    if (!VornAppleseed::Detail::refinesMesh(count ? objectOf(samples[0]) : nullptr, options) ||
        !VornAppleseed::Detail::isPowerOfTwoOrZero(count))
    {
        return convert(samples);
    }
    std::vector<const VornScene::MeshPrimitive*> meshes;
    meshes.reserve(count);
    for (const auto& sample : samples)
    {
        const auto* mesh = Vorn::runTimeCast<VornScene::MeshPrimitive>(objectOf(sample));
        if (!mesh)
        {
            return convert(samples);
        }
        meshes.push_back(mesh);
    }
    const std::vector<Vorn::ObjectPtr> refined = refine(meshes, options);
    return refined.empty() ? convert(samples) : convert(refined);
}

} // namespace

bool VornAppleseed::Detail::refinesMesh(const Vorn::Object* first,
                                        const SubdivisionOptions& options)
{
    if (options.level < 0 || options.level > SubdivisionOptions::MaxLevel)
    {
        throw Vorn::Exception(VornAppleseed::MessageText::compose(
            "Subdivision level ", options.level, " is outside 0 to ", SubdivisionOptions::MaxLevel,
            "."));
    }
    const auto* mesh = Vorn::runTimeCast<VornScene::MeshPrimitive>(first);
    return options.level > 0 && mesh && mesh->interpolation() == "catmullClark";
}

renderer::MeshObject* VornAppleseed::MeshAlgo::convert(const Vorn::Object* object,
                                                       const SubdivisionOptions& options)
{
    if (!VornAppleseed::Detail::refinesMesh(object, options))
    {
        return convert(object);
    }
    const std::vector<Vorn::ObjectPtr> refined =
        refine({static_cast<const VornScene::MeshPrimitive*>(object)}, options);
    return convert(refined.empty() ? object : refined[0].get());
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::convert(const std::vector<const Vorn::Object*>& samples,
                                 const SubdivisionOptions& options)
{
    return convertSamples(samples, options);
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::convert(const std::vector<boost::intrusive_ptr<Vorn::Object>>& samples,
                                 const SubdivisionOptions& options)
{
    return convertSamples(samples, options);
}
