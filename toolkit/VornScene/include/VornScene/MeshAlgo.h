#ifndef VORNSCENE_MESHALGO_H
#define VORNSCENE_MESHALGO_H

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Canceller.h"

// Operations on mesh primitives.
//
// Principles: inputs are only read and results are new meshes, whose variables share storage with
// the input's where they are unchanged (copy-on-write, so writing either side never reaches the
// other). Errors throw Vorn::Exception; a cancelled canceller makes a function throw
// Vorn::Cancelled, polled every few thousand elements. Safe to call concurrently.

namespace VornScene::MeshAlgo
{

// The mesh with every face split into a fan of triangles, faces in order: an n-gon with vertices
// (v0, v1, ..., vn-1) becomes the n - 2 triangles (v0, v1, v2), (v0, v2, v3), ..., (v0, vn-2,
// vn-1). Variables are carried over:
// - Constant, Vertex, Varying (and Invalid) variables unchanged, their data shared;
// - Uniform variables with one value per triangle, the value of its face;
// - FaceVarying variables with corner k of triangle t at position 3t + k, the value of that corner
//   of the original face.
// An indexed Uniform or FaceVarying variable has only its index array rearranged; its data is
// shared. A mesh that is all triangles (or has no faces) comes back as a copy. Throws
// Vorn::Exception for a null mesh, and for a Uniform or FaceVarying variable whose index array (or,
// without one, whose data) does not hold exactly variableSize() values, or whose unindexed data is
// not a vector, since neither could be rearranged; the messages name the variable.
MeshPrimitivePtr triangulate(const MeshPrimitive* mesh, const Vorn::Canceller* canceller = nullptr);

} // namespace VornScene::MeshAlgo

#endif // VORNSCENE_MESHALGO_H
