// A tour of VornAppleseed: a back-end's view of translating a small scene into appleseed entities.
//
// It converts a deforming mesh given at uneven sample times, a thin-lens camera, a moving
// transform, a two-shader material, a grey and a coloured colour, and a texture, then renders the
// tiles of an empty frame through the progress callback. appleseed's log lines (progress included)
// reach the toolkit's message handler through the log target, which here prints them on stdout.

#include "VornAppleseed/CameraAlgo.h"
#include "VornAppleseed/ColorAlgo.h"
#include "VornAppleseed/ObjectAlgo.h"
#include "VornAppleseed/ProgressTileCallback.h"
#include "VornAppleseed/ShaderNetworkAlgo.h"
#include "VornAppleseed/TextureAlgo.h"
#include "VornAppleseed/TransformAlgo.h"
#include "VornAppleseed/VornLogTarget.h"

#include "Vorn/MessageHandler.h"
#include "Vorn/TypedData.h"
#include "VornScene/Camera.h"
#include "VornScene/MeshPrimitive.h"
#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/camera.h"
#include "renderer/api/color.h"
#include "renderer/api/entity.h"
#include "renderer/api/frame.h"
#include "renderer/api/log.h"
#include "renderer/api/object.h"
#include "renderer/api/rendering.h"
#include "renderer/api/scene.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shaderconnection.h"

#include <Imath/ImathMatrix.h>

#include <iostream>
#include <vector>

namespace
{

void printParameters(const renderer::ParamArray& params, const char* indent)
{
    for (const auto& item : params.strings())
    {
        std::cout << indent << item.key() << " = \"" << item.value() << "\"\n";
    }
}

// A 4x4-quad plane whose vertices are lifted by `height`.
VornScene::MeshPrimitivePtr liftedPlane(float height)
{
    VornScene::MeshPrimitivePtr mesh = VornScene::MeshPrimitive::createPlane(
        Imath::Box2f(Imath::V2f(-1), Imath::V2f(1)), Imath::V2i(4));
    Vorn::V3fVectorData* p = mesh->variableData<Vorn::V3fVectorData>("P");
    for (Imath::V3f& point : p->writable())
    {
        point.z = height * (1.0f - point.x * point.x);
    }
    mesh->variables["N"] = VornScene::PrimitiveVariable(
        VornScene::PrimitiveVariable::Vertex, new Vorn::V3fVectorData(std::vector<Imath::V3f>(
                                                  p->readable().size(), Imath::V3f(0, 0, 2))));
    return mesh;
}

void convertMesh()
{
    std::cout << "Deforming mesh\n";
    // Samples at 0, 0.3 and 1: not a power of two, so they are resampled to four even keys.
    std::vector<VornScene::MeshPrimitivePtr> meshes = {liftedPlane(0.0f), liftedPlane(0.3f),
                                                       liftedPlane(1.0f)};
    std::vector<const Vorn::Object*> samples;
    for (const auto& mesh : meshes)
    {
        samples.push_back(mesh.get());
    }
    foundation::auto_release_ptr<renderer::Object> object(
        VornAppleseed::ObjectAlgo::convert(samples, {0.0f, 0.3f, 1.0f}, 0.0f, 1.0f));
    const auto* mesh = static_cast<const renderer::MeshObject*>(object.get());
    std::cout << "  model " << mesh->get_model() << ", " << mesh->get_vertex_count()
              << " vertices, " << mesh->get_triangle_count() << " triangles, "
              << mesh->get_vertex_normal_count() << " normals, " << mesh->get_motion_segment_count()
              << " motion segments\n";
    const size_t corner = 12;
    std::cout << "  vertex " << corner << " height over the shutter:";
    std::cout << " " << mesh->get_vertex(corner).z;
    for (size_t key = 0; key < mesh->get_motion_segment_count(); ++key)
    {
        std::cout << " " << mesh->get_vertex_pose(corner, key).z;
    }
    std::cout << "\n";
}

void convertCamera()
{
    std::cout << "Camera\n";
    VornScene::CameraPtr camera = new VornScene::Camera();
    camera->setAperture(Imath::V2f(36.0f, 24.0f));
    camera->setFStop(2.8f);
    camera->setFocusDistance(10.0f);
    camera->setShutter(Imath::V2f(-0.25f, 0.25f));
    foundation::auto_release_ptr<renderer::Camera> converted(
        VornAppleseed::CameraAlgo::convert(camera.get()));
    std::cout << "  model " << converted->get_model() << "\n";
    printParameters(converted->get_parameters(), "    ");
}

void convertTransform()
{
    std::cout << "Transform sequence\n";
    Imath::M44f start;
    Imath::M44f end;
    end.setTranslation(Imath::V3f(2.0f, 0.0f, 0.0f));
    renderer::TransformSequence sequence;
    VornAppleseed::TransformAlgo::makeTransformSequence(std::vector<float>{0.0f, 1.0f},
                                                        {start, end}, sequence);
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        float time;
        foundation::Transformd transform;
        sequence.get_transform(i, time, transform);
        std::cout << "  time " << time << ": x translation "
                  << transform.get_local_to_parent()(0, 3) << ", inverse "
                  << transform.get_parent_to_local()(0, 3) << "\n";
    }
}

void convertMaterial()
{
    std::cout << "Shader group\n";
    VornScene::ShaderNetworkPtr network = new VornScene::ShaderNetwork();
    VornScene::ShaderPtr texture = new VornScene::Shader("texture2D", "osl:shader");
    texture->parameters()["filename"] = new Vorn::StringData("wood.tx");
    texture->parameters()["scale"] = new Vorn::FloatData(2.0f);
    VornScene::ShaderPtr surface = new VornScene::Shader("as_disney_material", "osl:surface");
    surface->parameters()["Roughness"] = new Vorn::FloatData(0.35f);
    network->addShader("tex", texture);
    network->addShader("surface", surface);
    network->addConnection({VornScene::ShaderNetwork::Parameter("tex", "out"),
                            VornScene::ShaderNetwork::Parameter("surface", "BaseColor")});
    network->setOutput(VornScene::ShaderNetwork::Parameter("surface"));

    foundation::auto_release_ptr<renderer::ShaderGroup> group(
        VornAppleseed::ShaderNetworkAlgo::convert(network.get()));
    for (const renderer::Shader& shader : group->shaders())
    {
        std::cout << "  layer " << shader.get_layer() << ": " << shader.get_type() << " "
                  << shader.get_shader() << "\n";
        printParameters(shader.get_parameters(), "    ");
    }
    for (const renderer::ShaderConnection& connection : group->shader_connections())
    {
        std::cout << "  connection " << connection.get_src_layer() << "."
                  << connection.get_src_param() << " -> " << connection.get_dst_layer() << "."
                  << connection.get_dst_param() << "\n";
    }
}

void createEntities()
{
    std::cout << "Colours and textures\n";
    renderer::TypedEntityVector<renderer::ColorEntity> colours;
    for (const Imath::Color3f& colour : {Imath::Color3f(0.18f), Imath::Color3f(1.0f, 0.2f, 0.1f),
                                         Imath::Color3f(1.0f, 0.2f, 0.1f)})
    {
        const auto [text, entity] =
            VornAppleseed::ColorAlgo::createColorEntity(colours, colour, "albedo");
        std::cout << "  colour " << colour << " -> \"" << text << "\""
                  << (entity ? " (a colour entity)" : " (a grey: no entity)") << "\n";
    }

    renderer::TypedEntityVector<renderer::Texture> textures;
    renderer::TypedEntityVector<renderer::TextureInstance> instances;
    const foundation::SearchPaths searchPaths;
    const std::string first = VornAppleseed::TextureAlgo::createTextureEntity(
        textures, instances, searchPaths, "wood", "textures/wood.exr");
    const std::string second = VornAppleseed::TextureAlgo::createAlphaMapTextureEntity(
        textures, instances, searchPaths, "wood", "textures/wood_alpha.exr");
    for (const std::string& name : {first, second})
    {
        const renderer::TextureInstance* instance = instances.get_by_name(name.c_str());
        std::cout << "  texture instance " << name << " of texture " << instance->get_texture_name()
                  << "\n";
    }
}

void render()
{
    std::cout << "Render progress\n";
    foundation::auto_release_ptr<renderer::Frame> frame = renderer::FrameFactory::create(
        "beauty",
        renderer::ParamArray().insert("resolution", "64 64").insert("tile_size", "32 32"));
    foundation::auto_release_ptr<renderer::ITileCallbackFactory> factory(
        new VornAppleseed::ProgressTileCallbackFactory());
    renderer::ITileCallback* callback = factory->create();
    const foundation::CanvasProperties& properties = frame->image().properties();
    callback->on_tiled_frame_begin(frame.get());
    for (size_t y = 0; y < properties.m_tile_count_y; ++y)
    {
        for (size_t x = 0; x < properties.m_tile_count_x; ++x)
        {
            callback->on_tile_begin(frame.get(), x, y);
            callback->on_tile_end(frame.get(), x, y);
        }
    }
    callback->on_tiled_frame_end(frame.get());
    callback->release();
}

} // namespace

int main()
{
    // The toolkit prints every message on stdout; appleseed's reach it through the log target.
    Vorn::MessageHandler::Scope handlerScope(new Vorn::OStreamMessageHandler(std::cout));
    VornAppleseed::VornLogTarget* target = new VornAppleseed::VornLogTarget();
    renderer::global_logger().add_target(target);

    try
    {
        convertMesh();
        convertCamera();
        convertTransform();
        convertMaterial();
        createEntities();
        render();
    }
    catch (const std::exception& e)
    {
        std::cerr << "error: " << e.what() << "\n";
        renderer::global_logger().remove_target(target);
        target->release();
        return 1;
    }

    renderer::global_logger().remove_target(target);
    target->release();
    return 0;
}
