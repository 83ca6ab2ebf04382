#ifndef VORNAPPLESEED_MESH_SUBDIVISION_H
#define VORNAPPLESEED_MESH_SUBDIVISION_H

// Private to the library: whether the mesh entries with subdivision options refine a mesh, shared
// by MeshAlgo's entries (MeshSubdivision.cpp) and by the motion-sample entry of ObjectAlgo
// (ObjectAlgo.cpp), which resamples first.

namespace Vorn
{
class Object;
} // namespace Vorn

namespace VornAppleseed
{

struct SubdivisionOptions;

namespace Detail
{

// Throws Vorn::Exception "Subdivision level <n> is outside 0 to 8." for a level outside that
// range; otherwise true when `first` (the object, or the first motion sample) is refined: a
// level of 1 or more and a mesh primitive whose interpolation() is "catmullClark". Null and
// other objects give false, for the entries without options to refuse as they do.
bool refinesMesh(const Vorn::Object* first, const SubdivisionOptions& options);

} // namespace Detail
} // namespace VornAppleseed

#endif // VORNAPPLESEED_MESH_SUBDIVISION_H
