#ifndef VORNAPPLESEED_SUBDIVISION_OPTIONS_H
#define VORNAPPLESEED_SUBDIVISION_OPTIONS_H

// How the mesh entries refine a subdivision cage before they convert it (MeshAlgo::convert and
// ObjectAlgo::convert with options).
//
// Principles: plain values, copied freely; the default options refine nothing, so a conversion
// with them is the conversion without them, bit for bit. Only meshes whose interpolation() is
// "catmullClark" are ever refined, with OpenSubdiv's Catmull-Clark scheme; "linear" meshes (and
// any other scheme) are converted as they are, whatever the level. The rules below are
// OpenSubdiv's, which Pixar's RenderMan and USD share; the defaults are USD's.

#include <cstddef>

namespace VornAppleseed
{

struct SubdivisionOptions
{
    // The highest level accepted.
    static constexpr int MaxLevel = 8;

    // How the surface ends at a boundary (an edge of one face).
    enum class Boundary
    {
        // Not at all: the faces along a boundary are left out of the refined mesh, which ends where
        // their limit surface would begin.
        None,
        // Boundary edges are made infinitely sharp: the surface runs to the boundary, which is
        // smoothed as a curve.
        EdgesOnly,
        // As EdgesOnly, and boundary vertices of one face (a square's corners) are made infinitely
        // sharp, so the surface keeps them.
        EdgesAndCorners,
    };

    // Where face-varying data ("uv") is interpolated linearly rather than smoothly. A region is a
    // set of faces that share their values across edges; its boundary runs along the mesh's
    // boundary and its seams. None is smooth everywhere (the regions' boundaries as curves);
    // CornersOnly keeps the values at a region's corners (boundary vertices of one of its faces);
    // CornersPlusOne also where three or more regions meet; CornersPlusTwo also at darts and
    // concave corners; Boundaries keeps every region boundary linear; All is linear everywhere
    // (each face's values spread bilinearly).
    enum class FaceVaryingLinear
    {
        None,
        CornersOnly,
        CornersPlusOne,
        CornersPlusTwo,
        Boundaries,
        All,
    };

    // Uniform refinement level, 0 to MaxLevel: each level splits every face into quads, one per
    // corner (so a quad into four). 0 converts the cage unchanged.
    int level = 0;
    Boundary boundary = Boundary::EdgesAndCorners;
    FaceVaryingLinear faceVarying = FaceVaryingLinear::CornersPlusOne;
    // The most memory, in bytes, that a refinement may take at its peak (OpenSubdiv's levels, the
    // refined values and the mesh object made of them): a refinement estimated to need more is
    // refused before anything of it is made (MeshAlgo.h says how). 0, the default, is the
    // machine's physical memory, or the process's address-space or data-size limit where that is
    // lower, read at every conversion that refines.
    std::size_t memoryBudget = 0;
};

} // namespace VornAppleseed

#endif // VORNAPPLESEED_SUBDIVISION_OPTIONS_H
