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
// Each mesh names its material, one of the model's materials: the file's diffuse colour
// ("$clr.diffuse", 0.8 grey where the file has none) and its first diffuse texture, when that
// names a file (relative paths taken from the model file's folder, backslashes read as slashes;
// textures held inside the file are left out).
//
// loadCameras() reads the file's cameras, each placed by its node's transforms in the same world
// space as the meshes.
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

#include <Imath/ImathBox.h>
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
    // Its material's position in Model::materials.
    std::size_t material = 0;
};

struct Material
{
    // The file's material name; "material<i>" (i its position) when it has none.
    std::string name;
    Imath::Color3f diffuse;
    // The diffuse texture's file, or empty.
    std::string diffuseMap;
};

struct Camera
{
    std::string name;
    // Camera to world, row-vector convention as Light::lightToWorld: its -Z axis is where it
    // looks, its +Y axis up.
    Imath::M44f cameraToWorld;
    // The full horizontal field of view, in radians, and width over height (0 where the file
    // gives none).
    float horizontalFov = 0.0f;
    float aspect = 0.0f;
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
    // Every material of the file, in its order; never empty (assimp makes a default one).
    std::vector<Material> materials;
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

// The bound of the meshes' "P" (empty for meshes without positions).
Imath::Box3f bound(const Model& model);

// The transform to world of a light or camera at `position` shining or looking along `direction`,
// in Light::lightToWorld's convention, its +Y as near `up` as it can be (world +Y, or +X when that
// is the direction, without an up of its own).
Imath::M44f lookAlong(const Imath::V3f& position, const Imath::V3f& direction,
                      const Imath::V3f& up);

// The cameras of `fileName`, as described above, in the file's order; often none. Throws "Cannot
// read model" as load() does.
std::vector<Camera> loadCameras(const std::string& fileName);

// The lights of `fileName`, as described above, from a file of one import of its own (the meshes'
// import moves their vertices to the world, which loses the lights' names). A file without lights,
// or without meshes, is no error. Throws "Cannot read model" as load() does.
Lights loadLights(const std::string& fileName);

} // namespace ModelLoader

#endif // VORNAPPLESEED_EXAMPLES_MODELLOADER_H
