#ifndef VORNAPPLESEED_EXAMPLES_PROJECT_H
#define VORNAPPLESEED_EXAMPLES_PROJECT_H

// The example's scene as a complete appleseed project (--project FILE.appleseed), written by
// appleseed's project file writer: what appleseed.cli renders and appleseed.studio opens.
//
// In the scene: the camera (the model file's first, or one of the example's that frames the
// meshes' bound, a 50 mm lens on a 36 mm film seen from above and in front), the colours and the
// sky of Lights::convert, the texture of each diffuse map, and one assembly "assembly" with an
// assembly instance "assembly_inst". In the assembly:
// - per material of the model, the shader group "<material>_group" of an as_disney_material
//   network converted by ShaderNetworkAlgo (its BaseColor the material's diffuse colour, or an
//   as_texture node reading its diffuse map, which TextureAlgo also makes a texture of) and an
//   "osl_material" "<material>" naming it;
// - per mesh, its mesh object (refined when --subdivide is given) under its file name stem
//   (OutputFolder::meshFileNames), with every pose of its motion written beside the project as
//   "<stem>.<pose>.binarymesh" and named by the object's "filename" dictionary ("0", "1", ...),
//   and an object instance "<stem>_inst" assigning its material to both sides;
// - the hair's curve object "curves" (written beside the project by the writer, as
//   "curves.binarycurve") and its instance "curves_inst", in the first mesh's material;
// - the lights of Lights::convert.
// The frame "beauty" is 640 x 480 and names the camera; the default configurations ("final",
// "interactive") come last.
//
// Prints the project's path, the entity counts, and each geometry file with its size.

#include "Meshes.h"
#include "ModelLoader.h"

#include "foundation/utility/autoreleaseptr.h"

#include <string>

namespace renderer
{
class Assembly;
class CurveObject;
class Scene;
} // namespace renderer

namespace Project
{

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Creates the folder of `path` (and its missing parents), checking that it takes files, before
// anything else is done. Throws OutputFolder's errors.
void prepare(const std::string& path);

// Adds the assembly "assembly" to `scene` and returns it: the lights go there.
renderer::Assembly& addAssembly(renderer::Scene& scene);

// Completes `scene` (with its assembly and what Lights::convert put in) into the project of the
// model read from `fileName`, taking the objects of `conversion` and the hair, and writes it to
// `path`. Throws the writers' messages as Vorn::Exception (or what the conversions throw).
void write(const std::string& path, const std::string& fileName, const ModelLoader::Model& model,
           Meshes::Conversion& conversion, foundation::auto_release_ptr<renderer::CurveObject> hair,
           foundation::auto_release_ptr<renderer::Scene> scene);

} // namespace Project

#endif // VORNAPPLESEED_EXAMPLES_PROJECT_H
