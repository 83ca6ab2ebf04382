// Runs the code of README.md's "Using the library" blocks, compiled from the README itself
// (ReadmeBlock<n>.cpp), on small inputs whose results are known.

#include "TestUtils.h"

#include "VornAppleseed/VornLogTarget.h"

#include "Vorn/CapturingMessageHandler.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/Object.h"
#include "Vorn/TypedData.h"
#include "VornScene/Camera.h"
#include "VornScene/CurvesPrimitive.h"
#include "VornScene/MeshPrimitive.h"
#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/beziercurve.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/camera.h"
#include "renderer/api/color.h"
#include "renderer/api/entity.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/frame.h"
#include "renderer/api/light.h"
#include "renderer/api/object.h"
#include "renderer/api/rendering.h"
#include "renderer/api/scene.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"
#include "renderer/kernel/intersection/intersectionsettings.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// What the README's blocks define.
foundation::auto_release_ptr<renderer::Object> convertStill(const Vorn::Object* object);
// Sample i belongs to times[i], and the shutter interval sets where the motion keys go. Curves are
// accepted too, but only one of their samples is converted.
foundation::auto_release_ptr<renderer::Object>
convertMoving(const std::vector<const Vorn::Object*>& samples, const std::vector<float>& times,
              float shutterOpen, float shutterClose);
// Grows one B-spline curve per root. With a root at the origin and direction (0, 0, 3), the
// converted segment runs from z = 1 to z = 2, as a B-spline does not reach its end points.
VornScene::CurvesPrimitivePtr growHair(const std::vector<Imath::V3f>& roots,
                                       const Imath::V3f& direction, float rootWidth);
foundation::auto_release_ptr<renderer::CurveObject>
convertHair(const VornScene::CurvesPrimitive* hair);
// A "linear" mesh keeps its faces, while a "catmullClark" one is refined or, in a build without
// OpenSubdiv, refused with an exception.
foundation::auto_release_ptr<renderer::Object> convertSmooth(const Vorn::Object* object);
foundation::auto_release_ptr<renderer::Camera>
convertCamera(const VornScene::Camera* camera, const std::vector<float>& times,
              const std::vector<Imath::M44f>& cameraToWorld);
// Works without touching the network passed in, although the group can end up with more layers
// than the network has shaders.
foundation::auto_release_ptr<renderer::ShaderGroup>
convertMaterial(const VornScene::ShaderNetwork* network);
// Values come back as text, and a parameter whose type has no such form is left out.
renderer::ParamArray convertLightParameters(const VornScene::Shader* light);
foundation::auto_release_ptr<renderer::Light> convertLight(const VornScene::Shader* light,
                                                           const std::string& name,
                                                           const Imath::M44f& lightToWorld,
                                                           renderer::ColorContainer& colours);
// Adds the sky to the scene, makes the scene's environment refer to it and returns the name it was
// given, which can carry a number when the scene already holds a sky.
std::string setSky(const VornScene::Shader* sky, renderer::Scene& scene);
// Writes a grey straight into params as one number. Another colour becomes an entity in colours,
// named after key, and params holds that name.
void setColour(renderer::ParamArray& params, const char* key, const Imath::Color3f& colour,
               renderer::TypedEntityVector<renderer::ColorEntity>& colours);
// Returns the name of the new texture instance, not of the texture.
std::string addTexture(renderer::TypedEntityVector<renderer::Texture>& textures,
                       renderer::TypedEntityVector<renderer::TextureInstance>& instances,
                       const foundation::SearchPaths& searchPaths, const std::string& fileName);
// The returned target has to be kept and handed to stopLogForwarding, which ends the forwarding.
VornAppleseed::VornLogTarget* startLogForwarding();
void stopLogForwarding(VornAppleseed::VornLogTarget* target);
foundation::auto_release_ptr<renderer::ITileCallbackFactory> makeProgressReporting();
// Returns a raw pointer that the caller must take over, or null when the object was refused. The
// reason for a refusal, and the warnings of a conversion that worked, are written to log.
renderer::Object* convertOrSkip(const Vorn::Object* object, std::ostream& log);

namespace
{

// A unit quad, split into `divisions` squared quads.
VornScene::MeshPrimitivePtr plane(int divisions = 1)
{
    // The plane covers 0 to 1 on both axes. With the default of 1 it has 4 vertices and one quad,
    // which becomes 2 triangles; 2 divisions would give 9 vertices and 4 quads.
    return VornScene::MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(0), Imath::V2f(1)),
                                                 Imath::V2i(divisions));
}

// Covers a still mesh, input that cannot be converted, and motion samples that have to be
// resampled.
TEST(ReadmeTest, MeshesAndMotion)
{
    const VornScene::MeshPrimitivePtr mesh = plane();
    foundation::auto_release_ptr<renderer::Object> still = convertStill(mesh.get());
    ASSERT_TRUE(still);
    // The cast is unchecked, so the counts below mean something only while a mesh converts to a
    // MeshObject.
    const auto* stillMesh = static_cast<const renderer::MeshObject*>(still.get());
    EXPECT_EQ(stillMesh->get_vertex_count(), 4u);
    EXPECT_EQ(stillMesh->get_triangle_count(), 2u);

    const Vorn::FloatDataPtr notAMesh = new Vorn::FloatData(1.0f);
    // An object that is no primitive and a null pointer are both answered with an empty pointer.
    // An exception from either call would fail the test.
    EXPECT_FALSE(convertStill(notAMesh.get()));
    EXPECT_FALSE(convertStill(nullptr));

    // Three samples at uneven times become four even keys: three motion segments.
    const VornScene::MeshPrimitivePtr later = plane();
    const VornScene::MeshPrimitivePtr last = plane();
    foundation::auto_release_ptr<renderer::Object> moving =
        convertMoving({mesh.get(), later.get(), last.get()}, {0.0f, 0.3f, 1.0f}, 0.0f, 1.0f);
    // Segments lie between keys, so 3 segments mean 4 keys, a third of the shutter apart. None of
    // them falls exactly on the middle sample's time of 0.3.
    EXPECT_EQ(static_cast<const renderer::MeshObject*>(moving.get())->get_motion_segment_count(),
              3u);
}

// Hair goes first through its own converter, then through the general still and moving ones that
// meshes use.
TEST(ReadmeTest, HairAndFibres)
{
    const VornScene::CurvesPrimitivePtr hair = growHair(
        {Imath::V3f(0), Imath::V3f(1, 0, 0), Imath::V3f(0, 1, 0)}, Imath::V3f(0, 0, 3), 0.6f);
    // Has to exist before the conversions whose messages it checks. It stays in place to the end
    // of the test, so its lines add up over all three conversions.
    const TestUtils::CapturedMessages captured;
    foundation::auto_release_ptr<renderer::CurveObject> curves = convertHair(hair.get());
    EXPECT_TRUE(captured.lines().empty());
    // Three roots give one cubic segment each. The check is fatal because curve 0 is read next.
    ASSERT_EQ(curves->get_curve3_count(), 3u);
    // The first hair, in Bezier form: a B-spline runs from a third of the way up to two thirds.
    const auto& segment = curves->get_curve3(0);
    // With points at z = 0, 1, 2, 3 the B-spline starts at (0 + 4 * 1 + 2) / 6 = 1 and ends at (1
    // + 4 * 2 + 3) / 6 = 2.
    EXPECT_NEAR(segment.get_control_point(0).z, 1.0f, 1e-4f);
    EXPECT_NEAR(segment.get_control_point(3).z, 2.0f, 1e-4f);
    // Widths falling evenly from 0.6 at the root to 0 at the tip are 0.6, 0.4, 0.2, 0, and the
    // same weights give (0.6 + 4 * 0.4 + 0.2) / 6 = 0.4.
    EXPECT_NEAR(segment.get_width(0), 0.4f, 1e-4f);

    // The function that turned the quad into a mesh picks the curve converter here from the type
    // of the object.
    foundation::auto_release_ptr<renderer::Object> still = convertStill(hair.get());
    EXPECT_STREQ(still->get_model(), "curve_object");
    foundation::auto_release_ptr<renderer::Object> moving =
        convertMoving({hair.get(), hair.get()}, {0.0f, 1.0f}, 0.0f, 1.0f);
    EXPECT_STREQ(moving->get_model(), "curve_object");
    // The whole list is compared, so the still conversion must have added no line. Both samples
    // are 0.5 from the shutter's middle, and the text shows that the tie goes to the first.
    EXPECT_EQ(captured.lines(),
              (std::vector<std::string>{
                  "WARNING : ToAppleseedCurvesConverter::doConversion : Curves are not "
                  "deformation-blurred: only motion sample 0 (time 0, the nearest the shutter's "
                  "middle) is converted."}));
}

// The expected result depends on how the library was built, so each build compiles its own half of
// the check.
TEST(ReadmeTest, SubdivisionSurfaces)
{
    const VornScene::MeshPrimitivePtr mesh = plane();
    // Same faces as the plain quad; the interpolation name is what marks this mesh as a cage to
    // refine.
    const VornScene::MeshPrimitivePtr cage =
        new VornScene::MeshPrimitive(mesh->verticesPerFace(), mesh->vertexIds(), "catmullClark");
    // The constructor was given topology only, so the cage has no positions until it takes over
    // the quad's variables.
    cage->variables = mesh->variables;
#if VORNAPPLESEED_TEST_OPENSUBDIV
    // One quad: 4 quads at level 1, 16 at level 2, with a normal at each of their 25 vertices.
    foundation::auto_release_ptr<renderer::Object> smooth = convertSmooth(cage.get());
    const auto* smoothMesh = static_cast<const renderer::MeshObject*>(smooth.get());
    // Level 2 leaves a 4 x 4 grid of quads, cut into 2 triangles each. Such a grid has 5 x 5 = 25
    // vertices, the number of normals expected next.
    EXPECT_EQ(smoothMesh->get_triangle_count(), 32u);
    EXPECT_EQ(smoothMesh->get_vertex_normal_count(), 25u);
#else
    // Without OpenSubdiv the cage must not slip through as an unrefined quad: the call throws,
    // with exactly this text.
    EXPECT_EQ(TestUtils::exceptionText([&] { convertSmooth(cage.get()); }),
              "Subdivision is off: VornAppleseed was built without OpenSubdiv.");
#endif
    // Runs in both builds, as a linear mesh needs no refinement: the quad stays at 2 triangles
    // even where the cage would give 32.
    foundation::auto_release_ptr<renderer::Object> flat = convertSmooth(mesh.get());
    EXPECT_EQ(static_cast<const renderer::MeshObject*>(flat.get())->get_triangle_count(), 2u);
}

TEST(ReadmeTest, CamerasAndTransforms)
{
    VornScene::CameraPtr camera = new VornScene::Camera();
    camera->setFStop(2.8f);
    // Imath's default matrix is the identity, so this pose differs from the first one by a move of
    // 1 along x and nothing else.
    Imath::M44f end;
    end.setTranslation(Imath::V3f(1.0f, 0.0f, 0.0f));
    foundation::auto_release_ptr<renderer::Camera> converted =
        convertCamera(camera.get(), {0.0f, 1.0f}, {Imath::M44f(), end});
    EXPECT_STREQ(converted->get_model(), "thinlens_camera");
    // The float 2.8f is not exactly 2.8, but its text must be the short form and not a longer one
    // such as 2.79999995.
    EXPECT_EQ(converted->get_parameters().get<std::string>("f_stop"), "2.8");
    // One transform key for each of the two times passed in.
    EXPECT_EQ(converted->transform_sequence().size(), 2u);
}

// First a network with a connection that cannot be carried over as it is, then a light's
// parameters of three types.
TEST(ReadmeTest, Shading)
{
    VornScene::ShaderNetworkPtr network = new VornScene::ShaderNetwork();
    network->addShader("tex", new VornScene::Shader("texture2D", "osl:shader"));
    network->addShader("surface", new VornScene::Shader("as_disney_material", "osl:surface"));
    // The source is one component of the texture's colour. The converter puts a splitting layer
    // between the two shaders so that "Metallic" can be fed from a plain output.
    network->addConnection({VornScene::ShaderNetwork::Parameter("tex", "out.r"),
                            VornScene::ShaderNetwork::Parameter("surface", "Metallic")});
    network->setOutput(VornScene::ShaderNetwork::Parameter("surface"));
    foundation::auto_release_ptr<renderer::ShaderGroup> group = convertMaterial(network.get());
    std::vector<std::string> layers;
    for (const renderer::Shader& shader : group->shaders())
    {
        layers.push_back(shader.get_layer());
    }
    // Order matters: a layer can only be connected to layers after it, so the texture comes first,
    // then its split, then the surface that reads the split.
    EXPECT_EQ(layers, (std::vector<std::string>{"tex", "tex_out_split", "surface"}));
    EXPECT_EQ(network->size(), 2u) << "the caller's network is left as it was";

    VornScene::ShaderPtr light = new VornScene::Shader("point_light", "light");
    light->parameters()["intensity"] = new Vorn::FloatData(2.5f);
    light->parameters()["cast_shadows"] = new Vorn::BoolData(false);
    // A matrix has no counterpart among the light's text parameters. It is dropped, which leaves 2
    // of the 3 entries.
    light->parameters()["unsupported"] = new Vorn::M33fData();
    const renderer::ParamArray params = convertLightParameters(light.get());
    EXPECT_EQ(params.strings().size(), 2u);
    EXPECT_STREQ(params.strings().get("intensity"), "2.5");
    EXPECT_STREQ(params.strings().get("cast_shadows"), "false");
}

// Shows when a colour needs an entity of its own, and how names stay unique when one file is added
// twice.
TEST(ReadmeTest, ColoursAndTextures)
{
    renderer::ParamArray params;
    renderer::TypedEntityVector<renderer::ColorEntity> colours;
    setColour(params, "grey", Imath::Color3f(0.5f), colours);
    setColour(params, "red", Imath::Color3f(1.0f, 0.0f, 0.0f), colours);
    // The same value as "red" under another key gets a second entity, as entities are named by key
    // and not shared by value.
    setColour(params, "another_red", Imath::Color3f(1.0f, 0.0f, 0.0f), colours);
    EXPECT_STREQ(params.strings().get("grey"), "0.5");
    EXPECT_STREQ(params.strings().get("red"), "red");
    EXPECT_STREQ(params.strings().get("another_red"), "another_red");
    // The two reds. The grey was stored as the number 0.5 and added nothing here.
    EXPECT_EQ(colours.size(), 2u);

    renderer::TypedEntityVector<renderer::Texture> textures;
    renderer::TypedEntityVector<renderer::TextureInstance> instances;
    const foundation::SearchPaths searchPaths;
    EXPECT_EQ(addTexture(textures, instances, searchPaths, "wood.exr"), "texture_instance");
    // Adding the same file again makes a new texture and instance instead of reusing the first.
    // The number goes before the "_instance" suffix.
    EXPECT_EQ(addTexture(textures, instances, searchPaths, "wood.exr"), "texture_2_instance");
}

TEST(ReadmeTest, LightsAndEnvironments)
{
    // Declared ahead of the skies as well as the light, so the exact list at the end also shows
    // that setting the skies gave no warning.
    const TestUtils::CapturedMessages captured;
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    const VornScene::ShaderPtr sky = new VornScene::Shader("hosek_environment_edf", "environment");
    sky->parameters()["sun_theta"] = new Vorn::FloatData(30.0f);
    EXPECT_EQ(setSky(sky.get(), *scene), "sky");
    // The second sky does not replace the first under its name. It gets a name of its own, and the
    // environment is switched over to it.
    EXPECT_EQ(setSky(sky.get(), *scene), "sky_2");
    EXPECT_STREQ(scene->get_environment()->get_parameters().get("environment_edf"), "sky_2");

    const VornScene::ShaderPtr sun = new VornScene::Shader("sun_light", "as:light");
    // Entities refer to each other by name, so this must be the name that setSky returned for the
    // sky wanted.
    sun->parameters()["environment_edf"] = new Vorn::StringData("sky_2");
    sun->parameters()["radius"] = new Vorn::FloatData(1.0f);
    Imath::M44f lightToWorld;
    lightToWorld.setTranslation(Imath::V3f(0, 10, 0));
    renderer::ColorContainer colours;
    foundation::auto_release_ptr<renderer::Light> light =
        convertLight(sun.get(), "sun", lightToWorld, colours);
    EXPECT_STREQ(light->get_model(), "sun_light");
    EXPECT_STREQ(light->get_parameters().get("environment_edf"), "sky_2");
    // Imath keeps a translation in the last row of a matrix and appleseed in the last column, so
    // the y of 10 is found at row 1, column 3.
    EXPECT_EQ(light->get_transform().get_local_to_parent()(1, 3), 10.0);
    // An input the light model does not know costs a warning, not the light: the checks above
    // already found the rest converted.
    EXPECT_EQ(captured.lines(),
              (std::vector<std::string>{"WARNING : LightAlgo::convert : Light \"sun\" of model "
                                        "sun_light has no input \"radius\": ignored."}));
}

// Plays the renderer's part by hand, so that the progress lines travel through appleseed's log and
// the forwarding target into the captured messages.
TEST(ReadmeTest, ProgressAndLog)
{
    const TestUtils::CapturedMessages captured;
    VornAppleseed::VornLogTarget* target = startLogForwarding();

    // What appleseed's renderer does with the factory, for a frame of two tiles.
    foundation::auto_release_ptr<renderer::Frame> frame = renderer::FrameFactory::create(
        "beauty",
        renderer::ParamArray().insert("resolution", "64 32").insert("tile_size", "32 32"));
    foundation::auto_release_ptr<renderer::ITileCallbackFactory> factory = makeProgressReporting();
    // A raw pointer, so it is released by hand below once the frame has ended.
    renderer::ITileCallback* callback = factory->create();
    callback->on_tiled_frame_begin(frame.get());
    // Tile coordinates, not pixels: a 64 x 32 frame in 32 x 32 tiles has 2 columns and a single
    // row, so y stays 0.
    for (size_t x = 0; x < 2; ++x)
    {
        callback->on_tile_begin(frame.get(), x, 0);
        callback->on_tile_end(frame.get(), x, 0);
    }
    callback->on_tiled_frame_end(frame.get());
    callback->release();
    // Forwarding ends before the messages are read and while the handler that receives them is
    // still in place.
    stopLogForwarding(target);

    std::vector<std::string> lines;
    for (const Vorn::CapturingMessageHandler::Message& message : captured.handler->messages())
    {
        EXPECT_EQ(message.level, Vorn::MessageHandler::Info);
        EXPECT_EQ(message.context, "appleseed");
        lines.push_back(message.message);
    }
    // One line per finished tile, 1 of 2 and then 2 of 2. The events for the start and end of the
    // frame must add none.
    EXPECT_EQ(lines, (std::vector<std::string>{"rendering, 50.0% done", "rendering, 100.0% done"}));
}

TEST(ReadmeTest, ErrorsAndWarnings)
{
    std::ostringstream log;
    const Vorn::FloatDataPtr notAMesh = new Vorn::FloatData(1.0f);
    // The converter's refusal must end inside convertOrSkip, as a line in the log and a null
    // result.
    EXPECT_EQ(convertOrSkip(notAMesh.get(), log), nullptr);
    EXPECT_EQ(log.str(), "skipped: AppleseedRenderer: Unsupported primitive\n");

    // Empties the stream, or the line about the skipped object would still be there in the next
    // comparison.
    log.str("");
    const VornScene::MeshPrimitivePtr mesh = plane();
    // One value matches the plane's single face, so the array has the right size and the
    // interpolation is the one thing wrong with it.
    mesh->variables["uv"] = VornScene::PrimitiveVariable(VornScene::PrimitiveVariable::Uniform,
                                                         new Vorn::V2fVectorData({Imath::V2f(0)}));
    // Takes ownership of the raw pointer that convertOrSkip returns.
    foundation::auto_release_ptr<renderer::Object> object(convertOrSkip(mesh.get(), log));
    EXPECT_TRUE(object);
    // The mesh survives without its uvs, and the converter's warning ends up in the caller's
    // stream with its level and context in front.
    EXPECT_EQ(log.str(), "WARNING : ToAppleseedMeshConverter::doConversion : Variable \"uv\" has "
                         "unsupported interpolation type - not generating uvs.\n");
}

} // namespace
