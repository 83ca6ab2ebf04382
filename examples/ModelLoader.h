#ifndef VORNAPPLESEED_EXAMPLES_MODELLOADER_H
#define VORNAPPLESEED_EXAMPLES_MODELLOADER_H

// Polygon meshes from model files, as toolkit mesh primitives: a helper of the example program,
// the tests and the benchmarks (static library VornModelLoader, not installed, not part of
// VornAppleseed). Any file format that assimp reads will do.
//
// Every loaded mesh keeps the polygons of the file (no triangulation) and holds:
// - "P": Vertex, Vorn::V3fVectorData (interpretation Point), in the file's world space (the
//   transforms of its node hierarchy applied). Corners at bit-identical positions share one vertex
//   id, so faces on both sides of a uv or normal seam stay connected.
// - "N", when the file has normals: FaceVarying, Vorn::V3fVectorData (interpretation Normal), one
//   value per face corner in vertex-id order, no index array. Values as the file gives them.
// - "uv", when the file has texture coordinates: FaceVarying, Vorn::V2fVectorData (interpretation
//   UV), indexed: each distinct value once, one index per face corner. The first uv set only, not
//   flipped (origin at the lower left, as assimp delivers it).
// Meshes of points or lines only are skipped and counted; a stray point or line inside a polygon
// mesh is dropped.
//
// loadLights() reads the file's point, spot and directional lights, each placed by its node's
// transforms in the same world space as the meshes, named as in the file. Ambient and area lights,
// which appleseed's light models do not have, are skipped and counted.
//
// Errors: Vorn::Exception, nothing returned.
// - "Cannot read model \"<file>\": <assimp's message>" (missing, unreadable, empty or truncated
//   file, unknown format)
// - "Cannot read model \"<file>\": PLY header without \"end_header\"." (a file on which assimp's
//   PLY reader would never return)
// - "Model \"<file>\" has no polygon meshes."
//
// Threads: every call uses its own importer and shares nothing, so calls may run concurrently.

#include "VornScene/MeshPrimitive.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ModelLoader
{

struct Mesh
{
    // The file's mesh name; "mesh<i>" (i its position among the meshes of the file) when it has
    // none.
    std::string name;
    VornScene::MeshPrimitivePtr primitive;
};

struct Light
{
    enum class Kind
    {
        Point,
        Spot,
        Directional
    };

    // The file's light name (that of the node that places it).
    std::string name;
    Kind kind = Kind::Point;
    // Light to world, in the toolkit's row-vector convention (p * M): rows 0 to 2 the light's
    // axes, orthonormal, its -Z axis (row 2 negated) the direction it shines along; row 3 its
    // position.
    Imath::M44f lightToWorld;
    // The file's diffuse colour (assimp folds the light's intensity into it).
    Imath::Color3f colour;
    // Spot lights: the file's inner and outer cone angles, in degrees.
    float innerConeDegrees = 0.0f;
    float outerConeDegrees = 0.0f;
};

struct Model
{
    // In the file's order; never empty.
    std::vector<Mesh> meshes;
    // Meshes of the file left out because they hold points or lines only.
    std::size_t skippedMeshes = 0;
};

struct Lights
{
    // In the file's order; often empty.
    std::vector<Light> lights;
    // Ambient and area lights of the file, left out.
    std::size_t skipped = 0;
};

// The polygon meshes of `fileName`, as described above.
Model load(const std::string& fileName);

// The lights of `fileName`, as described above, from a file of one import of its own (the meshes'
// import moves their vertices to the world, which loses the lights' names). A file without lights,
// or without meshes, is no error. Throws "Cannot read model" as load() does.
Lights loadLights(const std::string& fileName);

} // namespace ModelLoader

#endif // VORNAPPLESEED_EXAMPLES_MODELLOADER_H
