#ifndef VORNAPPLESEED_KEY_POSES_H
#define VORNAPPLESEED_KEY_POSES_H

// Private to the library: the conversion of resampled motion straight from the caller's samples,
// shared by the motion-sample entry of ObjectAlgo and by MeshAlgo, which writes the keys.

#include <vector>

namespace renderer
{
class MeshObject;
} // namespace renderer

namespace Vorn
{
class Object;
} // namespace Vorn

namespace VornAppleseed
{
namespace Detail
{

// One deformation key: `from` as it stands or, with `to`, the toolkit's linear blend of `from`
// towards `to` at `x`.
struct KeyPose
{
    const Vorn::Object* from;
    const Vorn::Object* to;
    float x;
};

// The mesh object that converting the poses, made as meshes, would give, bit for bit, without
// making them. Null, with nothing made, when it cannot promise that: the count is not a power of
// two, the first pose is a blend, a pose is not of the toolkit's own mesh class (a derived class
// may copy or blend in its own way) or a blend is one the toolkit would refuse. Throws the texts of
// converting motion samples, as that would.
renderer::MeshObject* convertPoses(const std::vector<KeyPose>& poses);

} // namespace Detail
} // namespace VornAppleseed

#endif // VORNAPPLESEED_KEY_POSES_H
