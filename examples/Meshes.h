#ifndef VORNAPPLESEED_EXAMPLES_MESHES_H
#define VORNAPPLESEED_EXAMPLES_MESHES_H

// The example's meshes: every polygon mesh of the model, with a second, moved motion sample,
// converted into an appleseed mesh object with deformation keys (refined as a Catmull-Clark cage
// first when subdivision options are given), and reported on standard output.

#include "ModelLoader.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace renderer
{
class Object;
} // namespace renderer

namespace VornAppleseed
{
struct SubdivisionOptions;
} // namespace VornAppleseed

namespace Meshes
{

// Releases an appleseed entity, as its auto_release_ptr would, from a holder that a vector keeps.
struct Releaser
{
    void operator()(renderer::Object* object) const;
};
using ObjectPtr = std::unique_ptr<renderer::Object, Releaser>;

struct Converted
{
    // The mesh's name in the model.
    std::string name;
    // A renderer::MeshObject; null when the library refused the mesh.
    ObjectPtr object;
};

struct Conversion
{
    // One per mesh of the model, in its order.
    std::vector<Converted> meshes;
    // How many the library refused.
    std::size_t refused = 0;
};

// Converts every mesh of `model` (read from `fileName`) and reports each: the model's line, the
// subdivision's when `subdivision` is given, one line per mesh (its counts, or the reason the
// library gave for refusing it, the other meshes going on), and the conversion's throughput.
Conversion convert(const std::string& fileName, const ModelLoader::Model& model,
                   const VornAppleseed::SubdivisionOptions* subdivision);

} // namespace Meshes

#endif // VORNAPPLESEED_EXAMPLES_MESHES_H
