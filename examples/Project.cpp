/*
 * Builds a complete appleseed project around a scene that already holds the lights, then writes it
 * with its geometry files beside it. The caller first runs prepare, then addAssembly on its scene,
 * and last write, which looks that assembly up by name. Inside write, the camera and materials
 * come first, because the meshes and the hair are assigned materials by the names that
 * addMaterials returns. Entities refer to one another by name, while ownership moves step by step:
 * mesh objects leave the conversion for the assembly, and the scene goes into the project. The
 * project file is written once everything is in place, and the printed report follows it.
 */
#include "Project.h"

#include "OutputFolder.h"

#include "VornAppleseed/CameraAlgo.h"
#include "VornAppleseed/EntityAlgo.h"
#include "VornAppleseed/ShaderNetworkAlgo.h"
#include "VornAppleseed/TextureAlgo.h"
#include "VornAppleseed/TransformAlgo.h"

#include "Vorn/TypedData.h"
#include "VornScene/Camera.h"
#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "foundation/utility/containers/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/camera.h"
#include "renderer/api/frame.h"
#include "renderer/api/material.h"
#include "renderer/api/object.h"
#include "renderer/api/project.h"
#include "renderer/api/scene.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// The example's own camera looks at the model's middle from above and in front, far enough back
// for a 50 mm lens on a 36 mm film to hold the bound's sphere.
constexpr float kFilmWidth = 36.0f;
// Together with the film width this gives a half angle of atan(18 / 50), about 19.8 degrees, which
// addCamera uses to place the example's own camera.
constexpr float kFocalLength = 50.0f;

// The model's first camera, or the example's; its film of the frame's shape.
void addCamera(const std::string& fileName, const ModelLoader::Model& model, renderer::Scene& scene)
{
    // Stands unless the model's camera replaces it; the transform below is set in both branches.
    float focalLength = kFocalLength;
    Imath::M44f cameraToWorld;
    const std::vector<ModelLoader::Camera> cameras = ModelLoader::loadCameras(fileName);
    // The field of view is in radians and must lie strictly between 0 and just under pi: at 0 the
    // tangent below would be a zero divisor, and near pi it grows without bound.
    if (!cameras.empty() && cameras.front().horizontalFov > 0.0f &&
        cameras.front().horizontalFov < 3.1f)
    {
        // Inverts fov = 2 * atan(width / 2 / focal). A field of view of 90 degrees gives 18 /
        // tan(45 degrees) = 18 mm.
        focalLength = kFilmWidth / 2.0f / std::tan(cameras.front().horizontalFov / 2.0f);
        cameraToWorld = cameras.front().cameraToWorld;
        std::cout << "Camera: \"" << cameras.front().name << "\" of the model\n";
    }
    else
    {
        const Imath::Box3f bound = ModelLoader::bound(model);
        const Imath::V3f centre = bound.isEmpty() ? Imath::V3f(0.0f) : bound.center();
        // Half the box's diagonal is the radius of the sphere around it. The lower limit keeps the
        // eye off the centre when the bound is a single point, since the viewing direction would
        // otherwise have no length; an empty bound counts as radius 1 at the origin.
        const float radius = bound.isEmpty() ? 1.0f : std::max(bound.size().length() / 2.0f, 1e-3f);
        const float halfAngle = std::atan(kFilmWidth / 2.0f / kFocalLength);
        // The distance at which a sphere touches the edges of a view is radius / sin(half angle),
        // here taken across the film's width, with a tenth added as margin. For radius 1 that is
        // 1.1 / 0.339, about 3.25.
        const float distance = 1.1f * radius / std::sin(halfAngle);
        const Imath::V3f eye = centre + Imath::V3f(0.5f, 0.4f, 1.0f).normalized() * distance;
        cameraToWorld = ModelLoader::lookAlong(eye, centre - eye, Imath::V3f(0, 1, 0));
        std::cout << "Camera: the example's, framing the meshes\n";
    }
    VornScene::CameraPtr camera = new VornScene::Camera();
    camera->setProjection("perspective");
    // The film's height follows the frame's shape: 36 * 480 / 640 = 27 mm.
    camera->setAperture(
        Imath::V2f(kFilmWidth, kFilmWidth * float(Project::kHeight) / float(Project::kWidth)));
    camera->setFocalLength(focalLength);
    // Millimetres to the scene's units, taken as metres.
    camera->setFocalLengthWorldScale(0.001f);
    foundation::auto_release_ptr<renderer::Camera> converted(
        VornAppleseed::CameraAlgo::convert(camera.get()));
    // The transform is set while `converted` still owns the camera; the insertion below hands the
    // camera to the scene and leaves the pointer empty.
    VornAppleseed::TransformAlgo::makeTransformSequence(cameraToWorld,
                                                        converted->transform_sequence());
    scene.cameras().insert(converted);
}

// An as_disney_material per model material (a grey one for a model without any), in a shader
// group of its own, and the OSL material that names it; returns the materials' names, by the
// model's material index.
std::vector<std::string> addMaterials(const ModelLoader::Model& model, renderer::Scene& scene,
                                      renderer::Assembly& assembly,
                                      const foundation::SearchPaths& searchPaths)
{
    std::vector<ModelLoader::Material> modelMaterials = model.materials;
    if (modelMaterials.empty())
    {
        modelMaterials.push_back({"default", Imath::Color3f(0.8f), ""});
    }
    std::vector<std::string> names;
    for (const ModelLoader::Material& material : modelMaterials)
    {
        VornScene::ShaderNetworkPtr network = new VornScene::ShaderNetwork();
        VornScene::ShaderPtr surface = new VornScene::Shader("as_disney_material", "osl:surface");
        surface->parameters()["BaseColor"] = new Vorn::Color3fData(material.diffuse);
        surface->parameters()["Roughness"] = new Vorn::FloatData(0.5f);
        network->addShader("surface", surface);
        // The colour set above remains the value of BaseColor when there is no map; with one, the
        // connection from the texture node drives the parameter instead.
        if (!material.diffuseMap.empty())
        {
            VornScene::ShaderPtr texture = new VornScene::Shader("as_texture", "osl:shader");
            texture->parameters()["in_filename"] = new Vorn::StringData(material.diffuseMap);
            network->addShader("diffuse_map", texture);
            network->addConnection({VornScene::ShaderNetwork::Parameter("diffuse_map", "out_color"),
                                    VornScene::ShaderNetwork::Parameter("surface", "BaseColor")});
            VornAppleseed::TextureAlgo::createTextureEntity(scene.textures(),
                                                            scene.texture_instances(), searchPaths,
                                                            material.name, material.diffuseMap);
        }
        network->setOutput(VornScene::ShaderNetwork::Parameter("surface"));
        // Two materials may share a name, so the group's final name is the one returned here, and
        // the OSL material below has to refer to that one and not to the name asked for.
        const std::string group = VornAppleseed::EntityAlgo::insertEntityWithUniqueName(
            assembly.shader_groups(),
            foundation::auto_release_ptr<renderer::ShaderGroup>(
                VornAppleseed::ShaderNetworkAlgo::convert(network.get())),
            material.name + "_group");
        // Pushed once per material in the model's order, since meshes look their material up by
        // index. The name given to the factory is only a start; the insertion settles the final
        // one.
        names.push_back(VornAppleseed::EntityAlgo::insertEntityWithUniqueName(
            assembly.materials(),
            renderer::OSLMaterialFactory().create(
                "material", renderer::ParamArray().insert("osl_surface", group)),
            material.name));
    }
    return names;
}

// Pose `pose` of `mesh` (0: the base pose) as a mesh object of its own, as appleseed loads one
// file of a deforming mesh.
foundation::auto_release_ptr<renderer::MeshObject> poseOf(const renderer::MeshObject& mesh,
                                                          const size_t pose)
{
    // The factory returns a plain object pointer, so ownership is released and taken up again
    // under the mesh type. The copy takes the source's name, which is why addMeshes renames the
    // mesh before it asks for poses.
    foundation::auto_release_ptr<renderer::MeshObject> result(static_cast<renderer::MeshObject*>(
        renderer::MeshObjectFactory().create(mesh.get_name(), renderer::ParamArray()).release()));
    for (size_t i = 0; i < mesh.get_vertex_count(); ++i)
    {
        // Stored poses count from 0 after the base pose, so pose 1 reads stored pose 0. Keeping
        // the vertices in their order keeps the triangles' indices valid in each copy.
        result->push_vertex(pose == 0 ? mesh.get_vertex(i) : mesh.get_vertex_pose(i, pose - 1));
    }
    for (size_t i = 0; i < mesh.get_vertex_normal_count(); ++i)
    {
        result->push_vertex_normal(pose == 0 ? mesh.get_vertex_normal(i)
                                             : mesh.get_vertex_normal_pose(i, pose - 1));
    }
    // Texture coordinates, triangles and slots do not depend on the pose and are repeated in full,
    // so that each file is a whole mesh.
    for (size_t i = 0; i < mesh.get_tex_coords_count(); ++i)
    {
        result->push_tex_coords(mesh.get_tex_coords(i));
    }
    for (size_t i = 0; i < mesh.get_triangle_count(); ++i)
    {
        result->push_triangle(mesh.get_triangle(i));
    }
    for (size_t i = 0; i < mesh.get_material_slot_count(); ++i)
    {
        result->push_material_slot(mesh.get_material_slot(i));
    }
    return result;
}

// Maps every slot of `object` (or, for an object without slots, "default") to `material`.
foundation::StringDictionary mappingsOf(const renderer::Object& object, const std::string& material)
{
    foundation::StringDictionary mappings;
    for (size_t i = 0; i < object.get_material_slot_count(); ++i)
    {
        mappings.insert(object.get_material_slot(i), material.c_str());
    }
    // Without this entry an object that has no slots would get an instance that names no material.
    if (mappings.empty())
    {
        mappings.insert("default", material.c_str());
    }
    return mappings;
}

// The same mappings go in twice, for the front and the back, so both sides wear the material. The
// object is referred to by name only, so it may be inserted after its instance.
void addInstance(renderer::Assembly& assembly, const std::string& name,
                 const std::string& objectName, const foundation::StringDictionary& mappings)
{
    assembly.object_instances().insert(renderer::ObjectInstanceFactory::create(
        (name + "_inst").c_str(), renderer::ParamArray(), objectName.c_str(),
        foundation::Transformd::identity(), mappings, mappings));
}

// Each converted mesh under its file name stem, every pose written beside the project; returns
// the files written.
std::vector<std::string> addMeshes(const ModelLoader::Model& model, Meshes::Conversion& conversion,
                                   const std::vector<std::string>& materials,
                                   const std::filesystem::path& folder,
                                   renderer::Assembly& assembly)
{
    // Refused meshes are named too: the stems, the converted meshes and the model's meshes share
    // one index, and leaving one out would shift the others.
    std::vector<std::string> names;
    for (const Meshes::Converted& mesh : conversion.meshes)
    {
        names.push_back(mesh.name);
    }
    const std::vector<std::string> stems = OutputFolder::meshFileNames(names, "");
    std::vector<std::string> files;
    for (size_t m = 0; m < conversion.meshes.size(); ++m)
    {
        // A mesh that was refused has no object; it gets no file, no instance and no entry in the
        // project.
        if (!conversion.meshes[m].object)
        {
            continue;
        }
        // This takes the object out of `conversion`, so whatever else needs the converted meshes
        // has to run before the project is written.
        foundation::auto_release_ptr<renderer::MeshObject> mesh(
            static_cast<renderer::MeshObject*>(conversion.meshes[m].object.release()));
        mesh->set_name(stems[m].c_str());
        foundation::Dictionary poses;
        // A mesh with n motion segments has n + 1 poses, hence the inclusive limit: with one
        // segment, "Body" is written as "Body.0.binarymesh" and "Body.1.binarymesh".
        for (size_t pose = 0; pose <= mesh->get_motion_segment_count(); ++pose)
        {
            const std::string file = stems[m] + "." + std::to_string(pose) + ".binarymesh";
            const std::string path = (folder / file).string();
            OutputFolder::writeMesh(poseOf(mesh.ref(), pose).ref(), stems[m], path);
            // The project gets the bare file name, relative to its own folder, while the writer
            // and the report use the full path.
            poses.insert(std::to_string(pose).c_str(), file.c_str());
            files.push_back(path);
        }
        mesh->get_parameters().insert("filename", poses);
        const std::string& material = materials[model.meshes[m].material];
        // appleseed names the mesh it loads from a file "<object>.<mesh in the file>".
        addInstance(assembly, stems[m], stems[m] + "." + stems[m], mappingsOf(*mesh, material));
        // The insertion comes last because `mesh` is empty after the release, and the mappings
        // above still read its slots.
        assembly.objects().insert(foundation::auto_release_ptr<renderer::Object>(mesh.release()));
    }
    return files;
}

// Needs a project whose scene and frame are already set, as both pointers are dereferenced
// straight away.
void printCounts(const renderer::Project& project)
{
    const renderer::Scene& scene = *project.get_scene();
    std::cout << "  scene: cameras " << scene.cameras().size() << ", colours "
              << scene.colors().size() << ", textures " << scene.textures().size()
              << ", texture instances " << scene.texture_instances().size() << ", environment EDFs "
              << scene.environment_edfs().size() << ", environment shaders "
              << scene.environment_shaders().size() << ", assemblies " << scene.assemblies().size()
              << ", assembly instances " << scene.assembly_instances().size() << "\n";
    for (const renderer::Assembly& assembly : scene.assemblies())
    {
        std::cout << "  assembly \"" << assembly.get_name() << "\": shader groups "
                  << assembly.shader_groups().size() << ", materials "
                  << assembly.materials().size() << ", lights " << assembly.lights().size()
                  << ", objects " << assembly.objects().size() << ", object instances "
                  << assembly.object_instances().size() << "\n";
    }
    const renderer::Frame& frame = *project.get_frame();
    std::cout << "  frame \"" << frame.get_name() << "\": " << Project::kWidth << " x "
              << Project::kHeight << ", camera \"" << frame.get_active_camera_name() << "\"\n";
}

} // namespace

void Project::prepare(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name such as "scene.appleseed" has an empty parent path, which stands for the
    // current folder.
    OutputFolder::prepare(folder.empty() ? "." : folder.string());
}

renderer::Assembly& Project::addAssembly(renderer::Scene& scene)
{
    scene.assemblies().insert(renderer::AssemblyFactory().create("assembly"));
    // The insertion takes over the new assembly, so it is fetched again by its name. write looks
    // for the same name, which ties the two functions together.
    return *scene.assemblies().get_by_name("assembly");
}

// The hair and the scene are handed over by value, which moves their ownership here: the caller's
// pointers are empty afterwards, and `conversion` has lost its objects.
void Project::write(const std::string& path, const std::string& fileName,
                    const ModelLoader::Model& model, Meshes::Conversion& conversion,
                    foundation::auto_release_ptr<renderer::CurveObject> hair,
                    foundation::auto_release_ptr<renderer::Scene> scene)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    foundation::auto_release_ptr<renderer::Project> project =
        renderer::ProjectFactory::create("project");
    // The reference stays valid after the scene moves into the project, because only the owner
    // changes and not the scene itself.
    renderer::Assembly& assembly = *scene->assemblies().get_by_name("assembly");
    addCamera(fileName, model, *scene);
    const std::vector<std::string> materials =
        addMaterials(model, *scene, assembly, project->search_paths());
    std::vector<std::string> files = addMeshes(model, conversion, materials, folder, assembly);
    // The writer writes the hair beside the project, named after it; it grows over the first
    // mesh, and wears that mesh's material.
    const std::string hairName = hair->get_name();
    addInstance(assembly, hairName, hairName,
                mappingsOf(*hair, materials[model.meshes.front().material]));
    // The name and the slots were read above, as `hair` is empty from here on.
    assembly.objects().insert(foundation::auto_release_ptr<renderer::Object>(hair.release()));
    // At this point the file is only listed; it appears when the project is written, so its size
    // can be read only after that.
    files.push_back((folder / (hairName + ".binarycurve")).string());
    scene->assembly_instances().insert(renderer::AssemblyInstanceFactory::create(
        "assembly_inst", renderer::ParamArray(), "assembly"));
    // From here on the project owns the scene and `scene` must not be used.
    project->set_scene(scene);
    // The frame finds its camera by name, so "camera" has to match the entity that addCamera
    // inserted. The resolution is one string, "640 480".
    project->set_frame(renderer::FrameFactory::create(
        "beauty",
        renderer::ParamArray()
            .insert("camera", "camera")
            .insert("resolution", std::to_string(kWidth) + " " + std::to_string(kHeight))));
    project->add_default_configurations();

    const std::uintmax_t size = OutputFolder::writeProject(project.ref(), path);
    std::cout << "Project " << path << "\n";
    printCounts(project.ref());
    std::cout << "  " << path << ": " << size << " bytes\n";
    // Sizes are read from the disk, so a listed file that does not exist ends the run with an
    // exception here.
    for (const std::string& file : files)
    {
        std::cout << "  " << file << ": " << std::filesystem::file_size(file) << " bytes\n";
    }
}
