// links: a program using what appleseed exports of projects: the project, scene structure,
// material and configuration factories, the entities' members and the project file writer.
#include "foundation/utility/containers/dictionary.h"
#include "renderer/api/frame.h"
#include "renderer/api/log.h"
#include "renderer/api/material.h"
#include "renderer/api/object.h"
#include "renderer/api/project.h"
#include "renderer/api/scene.h"
#include "renderer/api/utility.h"

#include <string>

// Builds a whole project in memory, from materials and a mesh up through assembly, scene and
// frame, then queries it. Entities refer to each other by name, while ownership passes upwards
// with each insert or set call. The exit code is 0 only when every check holds.
int main()
{
    foundation::auto_release_ptr<renderer::Project> project =
        renderer::ProjectFactory::create("project");
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    foundation::auto_release_ptr<renderer::Assembly> assembly =
        renderer::AssemblyFactory().create("assembly");
    assembly->materials().insert(renderer::GenericMaterialFactory().create(
        "plain", renderer::ParamArray().insert("bsdf", "bsdf")));
    assembly->materials().insert(renderer::OSLMaterialFactory().create(
        "osl", renderer::ParamArray().insert("osl_surface", "group")));
    assembly->objects().insert(
        renderer::MeshObjectFactory().create("mesh", renderer::ParamArray()));
    // The mapping ties the slot "default" to "plain". The call after it gives the back side of the
    // same slot "osl", so both materials of the assembly are in use.
    assembly->object_instances().insert(renderer::ObjectInstanceFactory::create(
        "mesh_inst", renderer::ParamArray(), "mesh", foundation::Transformd::identity(),
        foundation::StringDictionary().insert("default", "plain")));
    assembly->object_instances()
        .get_by_name("mesh_inst")
        ->assign_material("default", renderer::ObjectInstance::BackSide, "osl");
    // The scene owns the assembly from here, so the last check reaches it through the project
    // instead of the local pointer.
    scene->assemblies().insert(assembly);
    scene->assembly_instances().insert(renderer::AssemblyInstanceFactory::create(
        "assembly_inst", renderer::ParamArray(), "assembly"));
    project->set_scene(scene);
    // The frame names a camera, but none is inserted in the scene, which is why the active camera
    // is expected to be null below.
    project->set_frame(renderer::FrameFactory::create(
        "beauty", renderer::ParamArray().insert_path("camera", "camera")));
    // Has to come before the lookup of "final", whose result is dereferenced without a null test.
    project->add_default_configurations();
    project->configurations().insert(renderer::ConfigurationFactory::create("custom"));
    // A null path: the writer logs an error and returns false, writing nothing.
    renderer::global_logger().set_verbosity_level(foundation::LogMessage::Fatal);
    const bool written = renderer::ProjectFileWriter::write(project.ref(), nullptr);
    const renderer::Configuration* final = project->configurations().get_by_name("final");
    // The inherited parameters are queried so that settings held by the base configuration count
    // too. The two materials expected are "plain" and "osl".
    const bool sound =
        !written && project->get_uncached_active_camera() == nullptr &&
        final->get_inherited_parameters().strings().exist("lighting_engine") &&
        renderer::BaseConfigurationFactory::is_base_configuration(final->get_base()->get_name()) &&
        project->get_scene()->assemblies().get_by_name("assembly")->materials().size() == 2 &&
        std::string(renderer::GenericMaterialFactory().get_model()) == "generic_material";
    return sound ? 0 : 1;
}
