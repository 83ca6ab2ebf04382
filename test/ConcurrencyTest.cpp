// The converters keep no state and take no locks, and the progress callback is shared by every
// rendering thread: what a renderer back-end running them on many threads at once relies on.
// Built on its own, with no table of cases: tables make their rows when the tests are registered,
// in every run, and a row holding one of the toolkit's standard spline bases would build it before
// any test starts, where the spline conversions here must be its first use.

#include "CurvesTestUtils.h"
#include "MeshTestUtils.h"
#include "ParamArrayTestUtils.h"
#include "ShaderNetworkTestUtils.h"
#include "SplineTestUtils.h"
#include "TestUtils.h"

#include "VornAppleseed/CameraAlgo.h"
#include "VornAppleseed/ColorAlgo.h"
#include "VornAppleseed/CurvesAlgo.h"
#include "VornAppleseed/EnvironmentAlgo.h"
#include "VornAppleseed/LightAlgo.h"
#include "VornAppleseed/MotionAlgo.h"
#include "VornAppleseed/ObjectAlgo.h"
#include "VornAppleseed/ParameterAlgo.h"
#include "VornAppleseed/ProgressTileCallback.h"
#include "VornAppleseed/ShaderNetworkAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"
#include "VornAppleseed/TransformAlgo.h"
#include "VornAppleseed/VornLogTarget.h"

#include "VornScene/Camera.h"
#include "VornScene/CurvesPrimitive.h"
#include "VornScene/MeshPrimitive.h"
#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/TypedData.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/camera.h"
#include "renderer/api/color.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/frame.h"
#include "renderer/api/light.h"
#include "renderer/api/log.h"
#include "renderer/api/object.h"
#include "renderer/api/rendering.h"
#include "renderer/api/scene.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using foundation::auto_release_ptr;
using MeshTestUtils::setVariable;
using VornScene::PrimitiveVariable;

// Sizes the per-thread result vectors and enters the expected message counts as a factor, so a
// change carries through the checks by itself. The progress test also uses it as its tile stride:
// 4,096 tiles over 16 threads are 256 tiles each. The spline test at the end has its own count of
// 8.
const size_t ThreadCount = 16;

// The inputs every thread converts, shared: the toolkit objects are only read.
struct Scene
{
    // The static input, and the source from which each motion sample is copied.
    VornScene::MeshPrimitivePtr mesh;
    // Motion samples in time order, one for each of the times 0, 0.25 and 1 that convertScene
    // passes; the two lists must stay equally long.
    std::vector<Vorn::ConstObjectPtr> samples;
    // The same as subdivision cages, creased.
    std::vector<Vorn::ConstObjectPtr> cages;
    VornScene::CameraPtr camera;
    VornScene::ShaderNetworkPtr network;
    // A spot light with a colour, and a lat-long sky with a map and a colour of its own.
    VornScene::ShaderPtr light;
    VornScene::ShaderPtr sky;

    // Builds everything before any thread starts. Once built, a Scene is handed out only by const
    // reference, so the threads share it without a lock. The mesh's normals and texture
    // coordinates are set before the copies are made, so each sample and cage carries them too.
    Scene()
    {
        mesh = VornScene::MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(-1), Imath::V2f(1)),
                                                     Imath::V2i(8));
        const size_t vertices = mesh->variableSize(PrimitiveVariable::Vertex);
        // One normal per vertex, of length 2 rather than 1. The described text holds the converted
        // normals, so what a conversion does with their length is compared as well.
        setVariable(mesh.get(), "N", PrimitiveVariable::Vertex,
                    MeshTestUtils::v3fs(std::vector<Imath::V3f>(vertices, Imath::V3f(0, 0, 2))));
        // Too few texture coordinates: every conversion warns.
        setVariable(mesh.get(), "uv", PrimitiveVariable::FaceVarying,
                    MeshTestUtils::v2fs({Imath::V2f(0, 0)}));

        // Three samples at uneven times: resampled to four blended keys.
        for (const float lift : {0.0f, 1.0f, 3.0f})
        {
            // The raw pointer comes from the temporary that copy() returns, which lives to the end
            // of this statement; `sample` takes its own reference before that. Splitting the
            // statement in two would leave the pointer dangling.
            VornScene::MeshPrimitivePtr sample =
                static_cast<VornScene::MeshPrimitive*>(mesh->copy().get());
            // Taken by value: the loop below lifts a private vector and setVariable then replaces
            // the sample's "P", so the positions of the source mesh stay as they are for the next
            // sample.
            std::vector<Imath::V3f> p =
                sample->variableData<Vorn::V3fVectorData>("P", PrimitiveVariable::Vertex)
                    ->readable();
            // With lifts of 0, 1 and 3 at times 0, 0.25 and 1, the mesh rises at 4 units per unit
            // of time and then at about 2.67, so a key blended from the wrong pair of samples or
            // with the wrong weight gets another height.
            for (Imath::V3f& point : p)
                point.z += lift;
            setVariable(sample.get(), "P", PrimitiveVariable::Vertex, MeshTestUtils::v3fs(p));
            samples.push_back(sample);
            // Made after "P" is replaced, so that the cage has the lifted positions of its sample.
            VornScene::MeshPrimitivePtr cage = MeshTestUtils::asCatmullClark(*sample);
            // One crease run of three vertices, 0-1-2, which is two edges, with one sharpness of 2
            // for the run. The lengths must add up to the number of ids: 3 here for the ids 0, 1
            // and 2.
            cage->setCreases(MeshTestUtils::ints({3}), MeshTestUtils::ints({0, 1, 2}),
                             MeshTestUtils::floats({2.0f}));
            cages.push_back(cage);
        }

        camera = new VornScene::Camera();
        camera->setFStop(2.8f);
        camera->setShutter(Imath::V2f(-0.25f, 0.25f));

        network = new VornScene::ShaderNetwork();
        VornScene::Shader::Parameters parameters;
        parameters["Kd"] = new Vorn::FloatData(0.5f);
        parameters["Cs"] = new Vorn::Color3fData(Imath::Color3f(1, 0.5f, 0));
        network->addShader("texture", new VornScene::Shader("Test/texture", "osl:shader"));
        network->addShader("surface",
                           new VornScene::Shader("Test/surface", "osl:surface", parameters));
        // A component connection: the toolkit rewrites the private copy of each conversion.
        network->addConnection(VornScene::ShaderNetwork::Connection(
            VornScene::ShaderNetwork::Parameter("texture", "out"),
            VornScene::ShaderNetwork::Parameter("surface", "Cs.r")));
        // Names the shader alone, with no output parameter; the chain of shaders in the lookup
        // test names one.
        network->setOutput(VornScene::ShaderNetwork::Parameter("surface"));

        light = new VornScene::Shader("spot_light", "as:light");
        light->parameters()["intensity"] = new Vorn::Color3fData(Imath::Color3f(1, 0.8f, 0.6f));
        light->parameters()["inner_angle"] = new Vorn::FloatData(25.0f);
        light->parameters()["cast_shadows"] = new Vorn::BoolData(false);
        sky = new VornScene::Shader("latlong_map_environment_edf", "environment");
        sky->parameters()["radiance"] = new Vorn::StringData("maps/sky.exr");
        sky->parameters()["radiance_multiplier"] = new Vorn::DoubleData(2.5);
    }
};

// Everything a mesh object holds that the conversion wrote, as text.
void describe(std::ostream& out, const renderer::MeshObject& mesh)
{
    // The counts come first, so that meshes of different sizes already differ in their first line,
    // before any element is compared.
    out << "mesh " << mesh.get_vertex_count() << " " << mesh.get_triangle_count() << " "
        << mesh.get_motion_segment_count() << "\n";
    for (size_t i = 0; i < mesh.get_triangle_count(); ++i)
    {
        for (const auto field : MeshTestUtils::fieldsOf(mesh.get_triangle(i)))
            out << field << " ";
    }
    for (size_t j = 0; j < mesh.get_motion_segment_count(); ++j)
    {
        for (size_t i = 0; i < mesh.get_vertex_count(); ++i)
        {
            const renderer::GVector3& p = mesh.get_vertex_pose(i, j);
            out << p.x << " " << p.y << " " << p.z << " ";
        }
    }
    for (size_t i = 0; i < mesh.get_vertex_normal_count(); ++i)
    {
        const renderer::GVector3& n = mesh.get_vertex_normal(i);
        out << n.x << " " << n.y << " " << n.z << " ";
    }
    out << "\n";
}

// One back-end's worth of conversions, written down as text: equal texts, equal results.
std::string convertScene(const Scene& scene)
{
    // The stream, the colour container and the scene for the sky are all locals, so concurrent
    // calls share only the const `scene` and what the converters themselves share.
    std::ostringstream out;
    // Nine significant digits tell any two different 32-bit floats apart. With the default of six,
    // 1 and the next float above it, about 1.00000012, would both read "1" and a difference
    // between threads would be lost.
    out.precision(9);

    // The converter hands over a new object that auto_release_ptr releases on return. The
    // static_cast below is unchecked: it relies on a mesh primitive converting to a MeshObject, so
    // another kind of input here needs another describe.
    const auto_release_ptr<renderer::Object> mesh(
        VornAppleseed::ObjectAlgo::convert(scene.mesh.get()));
    describe(out, static_cast<const renderer::MeshObject&>(*mesh));

    // Bare pointers for the converter's parameter; the references stay with `scene`, which
    // outlives the call.
    std::vector<const Vorn::Object*> samples;
    for (const Vorn::ConstObjectPtr& sample : scene.samples)
        samples.push_back(sample.get());
    // The sample times, 0, 0.25 and 1, are followed by the two ends of the shutter, 0 and 1.
    const auto_release_ptr<renderer::Object> moving(
        VornAppleseed::ObjectAlgo::convert(samples, {0.0f, 0.25f, 1.0f}, 0.0f, 1.0f));
    describe(out, static_cast<const renderer::MeshObject&>(*moving));

#if VORNAPPLESEED_TEST_OPENSUBDIV
    // Refined with OpenSubdiv, static and moving; the cages warn as the mesh does.
    VornAppleseed::SubdivisionOptions options;
    options.level = 2;
    std::vector<const Vorn::Object*> cages;
    for (const Vorn::ConstObjectPtr& cage : scene.cages)
        cages.push_back(cage.get());
    const auto_release_ptr<renderer::Object> refined(
        VornAppleseed::ObjectAlgo::convert(cages[0], options));
    describe(out, static_cast<const renderer::MeshObject&>(*refined));
    const auto_release_ptr<renderer::Object> refinedMoving(
        VornAppleseed::ObjectAlgo::convert(cages, {0.0f, 0.25f, 1.0f}, 0.0f, 1.0f, options));
    describe(out, static_cast<const renderer::MeshObject&>(*refinedMoving));
#endif

    const auto_release_ptr<renderer::Camera> camera(
        VornAppleseed::CameraAlgo::convert(scene.camera.get()));
    out << camera->get_model() << "\n";
    for (const std::string& entry : ParamArrayTestUtils::entries(camera->get_parameters()))
        out << entry << "\n";

    // Two matrices at times 0 and 1; only the number of keys that results goes into the text, not
    // the matrices.
    renderer::TransformSequence sequence;
    VornAppleseed::TransformAlgo::makeTransformSequence(
        std::vector<float>{0.0f, 1.0f},
        std::vector<Imath::M44f>{Imath::M44f().setTranslation(Imath::V3f(1, 2, 3)), Imath::M44f()},
        sequence);
    out << "transform keys " << sequence.size() << "\n";

    const auto_release_ptr<renderer::ShaderGroup> group(
        VornAppleseed::ShaderNetworkAlgo::convert(scene.network.get()));
    for (const renderer::Shader& shader : group->shaders())
    {
        out << shader.get_layer() << " " << shader.get_shader() << "\n";
        for (const std::string& entry : ParamArrayTestUtils::entries(shader.get_parameters()))
            out << entry << "\n";
    }
    for (const renderer::ShaderConnection& connection : group->shader_connections())
    {
        out << connection.get_src_layer() << "." << connection.get_src_param() << " -> "
            << connection.get_dst_layer() << "." << connection.get_dst_param() << "\n";
    }

    // A container of this call's own. The colour and light conversions add entities to it, so
    // sharing one between calls would make the names depend on which call came first, and the
    // texts would no longer be equal.
    renderer::TypedEntityVector<renderer::ColorEntity> colours;
    // Asks for three different colours, (1, 0, 0), (1, 0.25, 0) and (1, 0.5, 0), under the one
    // name "colour", and writes what each call returns first, so that the treatment of a name
    // already taken is compared too.
    for (int i = 0; i < 3; ++i)
    {
        const auto made = VornAppleseed::ColorAlgo::createColorEntity(
            colours, Imath::Color3f(1, 0.25f * float(i), 0), "colour");
        out << made.first << "\n";
    }
    out << VornAppleseed::ColorAlgo::createColorEntity(colours, Imath::Color3f(0.18f), "grey").first
        << "\n";

    const Imath::M44f placed = Imath::M44f().setTranslation(Imath::V3f(1, 2, 3));
    const auto_release_ptr<renderer::Light> light(
        VornAppleseed::LightAlgo::convert(scene.light.get(), "key", placed, colours));
    // Element (1, 3) is row 1 of the last column, where appleseed's matrices keep the translation:
    // the y of (1, 2, 3). Imath keeps it in the last row, so this number also shows whether the
    // matrix was transposed on the way.
    out << light->get_model() << " " << light->get_transform().get_local_to_parent()(1, 3) << "\n";
    for (const std::string& entry : ParamArrayTestUtils::entries(light->get_parameters()))
        out << entry << "\n";
    // The environment conversion works on a whole scene, so each call makes an empty one. `edf` is
    // a bare pointer and is read while `sky` is still alive; the texture count shows what the
    // sky's map added.
    const auto_release_ptr<renderer::Scene> sky = renderer::SceneFactory::create();
    const renderer::EnvironmentEDF* edf =
        VornAppleseed::EnvironmentAlgo::convert(scene.sky.get(), "sky", placed, *sky);
    out << edf->get_name() << " " << sky->textures().size() << "\n";
    for (const std::string& entry : ParamArrayTestUtils::entries(edf->get_parameters()))
        out << entry << "\n";
    return out.str();
}

// One conversion on the main thread sets the expected text and messages. The threads then make 16
// x 4 = 64 conversions of the same scene, whose texts must equal it and whose messages must number
// 64 times those of the first run.
TEST(Concurrency, ConvertersOnSixteenThreadsGiveTheSingleThreadedResults)
{
    // Built before the capture starts, so that only the conversions' own messages are counted.
    const Scene scene;
    TestUtils::CapturedMessages captured;
    const std::string expected = convertScene(scene);
    const std::vector<std::string> expectedMessages = captured.lines();
    // Guards the call of front() at the end, which needs at least one message, and makes sure that
    // there are warnings to interleave at all.
    ASSERT_FALSE(expectedMessages.empty());
    // Drops the lines of the reference run; left in, they would be added to the count expected of
    // the threads.
    captured.handler->clear();

    const size_t rounds = 4;
    // Sized before the threads start: each thread appends only to the vector at its own index, so
    // the outer vector never moves and no lock is needed.
    std::vector<std::vector<std::string>> results(ThreadCount);
    const auto convertRounds = [&](const size_t t)
    {
        for (size_t round = 0; round < rounds; ++round)
            results[t].push_back(convertScene(scene));
    };
    // The results and messages are read right after this call, which relies on it returning only
    // when every thread is done.
    TestUtils::onThreadsAtOnce(ThreadCount, convertRounds);

    for (size_t t = 0; t < ThreadCount; ++t)
    {
        for (const std::string& result : results[t])
            EXPECT_EQ(result, expected) << "thread " << t;
    }
    // Every conversion's warnings arrived whole.
    const std::vector<std::string> lines = captured.lines();
    EXPECT_EQ(lines.size(), ThreadCount * rounds * expectedMessages.size());
    // Comparing with the first message alone is enough only while the warnings of one run all read
    // the same. An input that warns in other words needs the sorted comparison that the curve test
    // uses.
    for (const std::string& line : lines)
        EXPECT_EQ(line, expectedMessages.front());
}

// Everything a curve object holds, as text.
void describe(std::ostream& out, const renderer::CurveObject& curves)
{
    // The basis is written as its number, ahead of the counts of linear and cubic curves, so a
    // curve stored as the wrong degree shows up in this line.
    out << "curves " << int(curves.get_basis()) << " " << curves.get_curve1_count() << " "
        << curves.get_curve3_count() << "\n";
    for (size_t i = 0; i < curves.get_curve1_count(); ++i)
    {
        // Writes the bits of the values instead of decimal text, so the comparison is exact
        // whatever the stream's precision and tells -0 from 0.
        for (const std::uint32_t bits : CurvesTestUtils::bitsOf(curves.get_curve1(i)))
            out << bits << " ";
    }
    for (size_t i = 0; i < curves.get_curve3_count(); ++i)
    {
        for (const std::uint32_t bits : CurvesTestUtils::bitsOf(curves.get_curve3(i)))
            out << bits << " ";
    }
    out << "\n";
}

// Hair of every basis and spread, static and moving; its warnings differ from call to call of
// one thread only in the order the threads interleave them.
TEST(Concurrency, CurveConversionsOnSixteenThreadsGiveTheSingleThreadedResults)
{
    using CurvesTestUtils::makeCurves;
    using CurvesTestUtils::wave;
    // Each wave has as many points as its vertex counts add up to, such as 4 + 7 + 5 = 16 for the
    // first. The Bezier counts of 4 and 7 are one and two segments, each segment after the first
    // adding three vertices.
    std::vector<VornScene::CurvesPrimitivePtr> hair = {
        makeCurves({4, 7, 5}, Vorn::CubicBasisf::bSpline(), wave(16)),
        makeCurves({5, 3}, Vorn::CubicBasisf::catmullRom(), wave(8), true),
        makeCurves({4, 7}, Vorn::CubicBasisf::bezier(), wave(11)),
        makeCurves({3, 6}, Vorn::CubicBasisf::linear(), wave(9), true),
    };
    for (const VornScene::CurvesPrimitivePtr& curves : hair)
    {
        // The two sizes are asked of the primitive instead of worked out here, because the number
        // of varying values depends on the basis and on how the curves are closed. Widths go on
        // vertices, colours on varying values and opacities on whole curves.
        const size_t vertices = curves->variableSize(PrimitiveVariable::Vertex);
        const size_t ends = curves->variableSize(PrimitiveVariable::Varying);
        std::vector<float> widths(vertices, 0.25f);
        // One negative width: every conversion warns.
        widths[1] = -1.0f;
        setVariable(curves.get(), "width", PrimitiveVariable::Vertex,
                    MeshTestUtils::floats(widths));
        setVariable(curves.get(), "Cs", PrimitiveVariable::Varying,
                    new Vorn::Color3fVectorData(std::vector<Imath::Color3f>(ends, {1, 0.5f, 0})));
        setVariable(curves.get(), "Os", PrimitiveVariable::Uniform,
                    MeshTestUtils::floats(std::vector<float>(curves->numCurves(), 0.5f)));
    }
    // Reads `hair` by reference and changes nothing in it, so the main thread and all the others
    // can run this one lambda; each call writes to a stream of its own.
    const auto convertHair = [&hair]
    {
        std::ostringstream out;
        for (const VornScene::CurvesPrimitivePtr& curves : hair)
        {
            const auto_release_ptr<renderer::Object> object(
                VornAppleseed::ObjectAlgo::convert(curves.get()));
            describe(out, static_cast<const renderer::CurveObject&>(*object));
        }
        // The same curves stand for all three samples. Curves are converted from one sample only,
        // the one nearest the middle of the shutter: here 0.5, so sample 1 at time 0.25, at a
        // distance of 0.25 against 0.5 for the other two.
        const auto_release_ptr<renderer::Object> moving(VornAppleseed::ObjectAlgo::convert(
            {hair[0].get(), hair[0].get(), hair[0].get()}, {0.0f, 0.25f, 1.0f}, 0.0f, 1.0f));
        describe(out, static_cast<const renderer::CurveObject&>(*moving));
        return out.str();
    };

    TestUtils::CapturedMessages captured;
    const std::string expected = convertHair();
    std::vector<std::string> expectedMessages = captured.lines();
    // Four static conversions warn once each of a negative width; the moving one warns of the
    // width and that the curves are not deformation-blurred: 4 + 2 = 6.
    ASSERT_EQ(expectedMessages.size(), 6u);
    captured.handler->clear();

    const size_t rounds = 4;
    std::vector<std::vector<std::string>> results(ThreadCount);
    TestUtils::onThreadsAtOnce(ThreadCount,
                               [&](const size_t t)
                               {
                                   for (size_t round = 0; round < rounds; ++round)
                                       results[t].push_back(convertHair());
                               });

    for (size_t t = 0; t < ThreadCount; ++t)
    {
        for (const std::string& result : results[t])
            EXPECT_EQ(result, expected) << "thread " << t;
    }
    // Every conversion's warnings arrived whole.
    std::vector<std::string> lines = captured.lines();
    std::vector<std::string> all;
    for (size_t n = 0; n < ThreadCount * rounds; ++n)
        all.insert(all.end(), expectedMessages.begin(), expectedMessages.end());
    // The order in which threads deliver their messages is not fixed, so both lists are sorted and
    // compared as collections: 64 conversions of 6 messages, 384 lines. A line that is lost,
    // doubled or torn still makes them differ.
    std::sort(lines.begin(), lines.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(lines, all);
}

// The inputs of one back-end's worth of warnings and refusals: each conversion below warns or
// refuses once, and numbers of every kind (counts, ids, floats of the curves' basis and times)
// stand in their texts.
struct WarningScene
{
    // Two quads have 8 face corners, and the constructor gives "uv" a single value: a warning, and
    // a mesh without texture coordinates.
    VornScene::MeshPrimitivePtr shortUvs = MeshTestUtils::twoQuads();
    // Its "N" is made of plain floats in place of vectors: a warning about the type, not a
    // refusal.
    VornScene::MeshPrimitivePtr floatNormals = MeshTestUtils::twoTriangles();
    // A triangle on vertices 0, 1 and 5 with only 4 points, so the valid ids are 0 to 3: refused.
    VornScene::MeshPrimitivePtr idOutOfRange =
        MeshTestUtils::makeMesh({3}, {0, 1, 5}, MeshTestUtils::points(4));
    // Gets indices on "P" itself in the constructor, which the converter refuses.
    VornScene::MeshPrimitivePtr indexedP = MeshTestUtils::twoTriangles();
    // Serves twice: refined at level 1 it warns of its crease, and asked for at level 9 it is
    // refused for the level.
    VornScene::MeshPrimitivePtr creasedCage =
        MeshTestUtils::asCatmullClark(*MeshTestUtils::twoQuads());
    VornScene::CurvesPrimitivePtr negativeWidth =
        CurvesTestUtils::makeCurves({4}, Vorn::CubicBasisf::bSpline(), CurvesTestUtils::wave(4));
    // Assigned in the constructor, where its matrix is built; the other primitives exist before
    // the constructor body runs.
    VornScene::CurvesPrimitivePtr oddBasis;
    // The connection's source, "ghost", is not among the network's shaders, which hold only
    // "surface".
    VornScene::ShaderNetworkPtr ghostInput =
        ShaderNetworkTestUtils::makeNetwork({"surface"}, {"ghost.out->surface.Cs"}, "surface.out");
    // A light with a parameter of no input and one of the wrong kind, beside a number to write;
    // a sky of no model of appleseed's.
    VornScene::ShaderPtr oddLight = new VornScene::Shader("point_light", "light");
    VornScene::ShaderPtr unknownSky = new VornScene::Shader("physical_sky", "environment");

    WarningScene()
    {
        setVariable(shortUvs.get(), "uv", PrimitiveVariable::FaceVarying,
                    MeshTestUtils::v2fs({Imath::V2f(0, 0)}));
        setVariable(floatNormals.get(), "N", PrimitiveVariable::Vertex,
                    MeshTestUtils::floats({1, 2, 3, 4}));
        indexedP->variables["P"].indices = MeshTestUtils::ints({0, 1, 2, 3});
        // Vertices 0 and 2 are corners of one quad, across it: no edge joins them.
        creasedCage->setCreases(MeshTestUtils::ints({2}), MeshTestUtils::ints({0, 2}),
                                MeshTestUtils::floats({1.0f}));
        setVariable(negativeWidth.get(), "width", PrimitiveVariable::Vertex,
                    MeshTestUtils::floats({0.25f, -1.0f, 0.25f, 0.25f}));
        // The numbers cover the ways of writing a float at six significant digits: 100000 still
        // fits and stays plain, 1234567 becomes 1.23457e+06 and 1e-7 becomes 1e-07. The step of 2
        // goes into the refusal's text as well.
        const Imath::M44f matrix(0.5f, -1.25f, 1e-7f, 100000, 1234567, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0,
                                 0, 3);
        oddBasis = CurvesTestUtils::makeCurves({4}, Vorn::CubicBasisf(matrix, 2),
                                               CurvesTestUtils::wave(4));
        // In order: an input that a point light does not have, an input given a value of the wrong
        // kind, and a valid number whose text is read back from the light.
        oddLight->parameters()["radius"] = new Vorn::FloatData(1.0f);
        oddLight->parameters()["intensity"] = new Vorn::BoolData(true);
        oddLight->parameters()["exposure"] = new Vorn::DoubleData(0.1);
    }
};

// What one thread meets of the scene: the exception texts, in order; its warnings go to the
// handler.
std::vector<std::string> warnAndRefuse(const WarningScene& scene)
{
    using TestUtils::exceptionText;
    // Filled in the fixed order of the calls below, which the list of expected texts in the test
    // repeats: a new case here needs its text at the same place there.
    std::vector<std::string> refusals;
    // Converts only for the message or the exception. The unnamed auto_release_ptr takes the new
    // object and releases it at the end of the statement, so nothing leaks over the sixteen
    // threads.
    const auto convert = [](const Vorn::Object* object)
    { auto_release_ptr<renderer::Object>(VornAppleseed::ObjectAlgo::convert(object)); };
    convert(scene.shortUvs.get());
    convert(scene.floatNormals.get());
    convert(scene.negativeWidth.get());
    const Vorn::Object* hair = scene.negativeWidth.get();
    // The middle of the shutter from 0 to 0.6 is 0.3, so the nearest of the times 0, 1/3 and 1 is
    // sample 1, which the warning writes as 0.333333. The negative width is warned of here a
    // second time.
    auto_release_ptr<renderer::Object>(VornAppleseed::ObjectAlgo::convert(
        {hair, hair, hair}, {0.0f, 1.0f / 3.0f, 1.0f}, 0.0f, 0.6f));
#if VORNAPPLESEED_TEST_OPENSUBDIV
    VornAppleseed::SubdivisionOptions options;
    options.level = 1;
    auto_release_ptr<renderer::Object>(
        VornAppleseed::ObjectAlgo::convert(scene.creasedCage.get(), options));
#endif
    refusals.push_back(exceptionText([&] { convert(scene.idOutOfRange.get()); }));
    refusals.push_back(exceptionText([&] { convert(scene.indexedP.get()); }));
    refusals.push_back(exceptionText([&] { convert(scene.oddBasis.get()); }));
    refusals.push_back(exceptionText(
        [&]
        {
            // One above the highest level of 8. The refusal is expected in builds without
            // OpenSubdiv too, so this case stands outside the #if.
            VornAppleseed::SubdivisionOptions tooDeep;
            tooDeep.level = 9;
            auto_release_ptr<renderer::Object>(
                VornAppleseed::ObjectAlgo::convert(scene.creasedCage.get(), tooDeep));
        }));
    refusals.push_back(exceptionText(
        [&]
        {
            // The null is the second sample, so the text names sample 1, counted from 0.
            // `resampled` is there only to satisfy the call.
            std::vector<boost::intrusive_ptr<Vorn::Object>> resampled;
            VornAppleseed::MotionAlgo::resamplePrimitiveKeys({scene.shortUvs.get(), nullptr},
                                                             {0.0f, 1.0f}, 0.0f, 1.0f, resampled);
        }));
    refusals.push_back(exceptionText(
        [&]
        {
            // Two times against one matrix: the lists must be equally long, and the text gives
            // both lengths.
            renderer::TransformSequence sequence;
            VornAppleseed::TransformAlgo::makeTransformSequence(
                std::vector<float>{0.0f, 1.0f}, std::vector<Imath::M44f>{Imath::M44f()}, sequence);
        }));
    refusals.push_back(exceptionText(
        [&]
        {
            auto_release_ptr<renderer::ShaderGroup>(
                VornAppleseed::ShaderNetworkAlgo::convert(scene.ghostInput.get()));
        }));
    renderer::ColorContainer colours;
    const auto_release_ptr<renderer::Light> light(
        VornAppleseed::LightAlgo::convert(scene.oddLight.get(), "key", Imath::M44f(), colours));
    // The double 0.1 comes back as the light's parameter text. It must read "0.1", not a longer
    // form such as 0.10000000000000001.
    refusals.push_back(light->get_parameters().get("exposure"));
    refusals.push_back(exceptionText(
        [&]
        {
            const auto_release_ptr<renderer::Scene> sky = renderer::SceneFactory::create();
            VornAppleseed::EnvironmentAlgo::convert(scene.unknownSky.get(), "sky", Imath::M44f(),
                                                    *sky);
        }));
    return refusals;
}

// Warnings and refusals build their texts on the converting threads. Here the process's very
// first texts are made on sixteen threads at once, with nothing written before (a text made
// alone first could fill, before the threads start, a cache that they would otherwise fill
// together): under ThreadSanitizer they must not meet, and each must read as written here.
TEST(Concurrency, FirstWarningsAndRefusalsOnSixteenThreadsAtOnceReadAsAlone)
{
    // No reference run comes first, unlike in the tests above: the expected texts are written out
    // below, and even those are put together only after the threads are done.
    const WarningScene scene;
    TestUtils::CapturedMessages captured;
    std::vector<std::vector<std::string>> refusals(ThreadCount);
    TestUtils::onThreadsAtOnce(ThreadCount,
                               [&](const size_t t) { refusals[t] = warnAndRefuse(scene); });

    const std::vector<std::string> expectedRefusals = {
        "MeshPrimitive vertex id 5 is out of range: \"P\" primitive variable has 4 values.",
        MeshTestUtils::IndexedP,
        "CurvesPrimitive has an unsupported basis: step 2, matrix [0.5 -1.25 1e-07 100000; "
        "1.23457e+06 0 0 0; 0 0 0 0; 0.1 0 0 3].",
        "Subdivision level 9 is outside 0 to 8.",
        "Motion sample 1 is null.",
        "TransformAlgo::makeTransformSequence : 2 times but only 1 matrices",
        "Shader network connection \"ghost.out\" -> \"surface.Cs\" comes from unknown shader "
        "\"ghost\".",
        // Not a refusal: the light's one number, written on every thread at once too.
        "0.1",
        "Environment model \"physical_sky\" is not one of appleseed's: constant_environment_edf, "
        "constant_hemisphere_environment_edf, gradient_environment_edf, hosek_environment_edf, "
        "latlong_map_environment_edf, mirrorball_map_environment_edf, osl_environment_edf, "
        "preetham_environment_edf.",
    };
    // The warnings of one thread, 7 of them or 8 with OpenSubdiv. The width warning is listed
    // twice because the same curves are converted once static and once as motion samples.
    std::vector<std::string> expectedWarnings = {
        MeshTestUtils::meshWarning(
            "Variable \"uv\" has 1 values where 8 are needed - not generating uvs."),
        MeshTestUtils::meshWarning("Variable \"N\" has unsupported type \"FloatVectorData\" "
                                   "(expected V3fVectorData)."),
        CurvesTestUtils::curvesWarning("Variable \"width\" has values that are negative or not "
                                       "finite - 1 of 4 widths stored as 0."),
        CurvesTestUtils::curvesWarning("Variable \"width\" has values that are negative or not "
                                       "finite - 1 of 4 widths stored as 0."),
        CurvesTestUtils::curvesWarning("Curves are not deformation-blurred: only motion sample 1 "
                                       "(time 0.333333, the nearest the shutter's middle) is "
                                       "converted."),
        "WARNING : LightAlgo::convert : Light \"key\" input \"intensity\" takes a number, a "
        "colour or an entity name (FloatData, DoubleData, IntData, Color3fData or StringData), not "
        "BoolData: left to its default.",
        "WARNING : LightAlgo::convert : Light \"key\" of model point_light has no input "
        "\"radius\": ignored.",
    };
#if VORNAPPLESEED_TEST_OPENSUBDIV
    expectedWarnings.push_back(
        MeshTestUtils::meshWarning("Mesh has 1 crease edges between vertices that share no edge, "
                                   "the first from vertex 0 to vertex 2 - refined without them."));
#endif
    for (size_t t = 0; t < ThreadCount; ++t)
        EXPECT_EQ(refusals[t], expectedRefusals) << "thread " << t;
    // Repeats one thread's warnings for each thread, 16 x 7 = 112 lines or 128 with OpenSubdiv,
    // then sorts both sides, since the threads' lines mix. The refusals above need no sorting, as
    // each thread returns its own list.
    std::vector<std::string> all;
    for (size_t t = 0; t < ThreadCount; ++t)
        all.insert(all.end(), expectedWarnings.begin(), expectedWarnings.end());
    std::vector<std::string> lines = captured.lines();
    std::sort(lines.begin(), lines.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(lines, all);
}

// Sixteen threads report the tiles of two frames while writing warnings of their own to the same
// logger. The toolkit must receive each frame's percentages in rising order, with no line missing
// or repeated, and every warning as well.
TEST(Concurrency, OneProgressCallbackFedFromSixteenThreadsReachesTheToolkitInOrder)
{
    // Declared before the log target, so that it outlives it and still receives what the target
    // passes on.
    const TestUtils::CapturedMessages captured;
    const auto_release_ptr<VornAppleseed::VornLogTarget> target(new VornAppleseed::VornLogTarget());
    renderer::global_logger().add_target(target.get());

    // 64 x 64 tiles of one pixel each; two frames in a row.
    const size_t tilesX = 64, tileCount = tilesX * tilesX, frames = 2;
    renderer::ParamArray params;
    // The tile size of one pixel makes tiles and pixels the same, so these two texts must agree
    // with `tilesX`: 64 x 64 gives the 4,096 tiles counted below.
    params.insert("resolution", "64 64");
    params.insert("tile_size", "1 1");
    const auto_release_ptr<renderer::Frame> frame =
        renderer::FrameFactory::create("beauty", params);
    const auto_release_ptr<VornAppleseed::ProgressTileCallbackFactory> factory(
        new VornAppleseed::ProgressTileCallbackFactory());

    for (size_t f = 0; f < frames; ++f)
    {
        // A callback for each thread, made anew for each frame by the one factory. They are
        // created here on the main thread, before any tile is reported.
        std::vector<renderer::ITileCallback*> callbacks;
        for (size_t t = 0; t < ThreadCount; ++t)
            callbacks.push_back(factory->create());
        TestUtils::onThreadsAtOnce(
            ThreadCount,
            [&](const size_t t)
            {
                // Deals out the tiles in strides, so that each is reported exactly once and
                // neighbouring tiles come from different threads. Tile 130, for example, goes to
                // thread 2 (130 mod 16) as column 2, row 2.
                for (size_t tile = t; tile < tileCount; tile += ThreadCount)
                    callbacks[t]->on_tile_end(frame.get(), tile % tilesX, tile / tilesX);
                // Other appleseed messages interleave with the progress lines.
                renderer::global_logger().write(foundation::LogMessage::Warning, __FILE__, __LINE__,
                                                "thread %d done", int(t));
                // Each thread releases its callback after its last tile, so all the callbacks of a
                // frame are gone before the next frame creates its own.
                callbacks[t]->release();
            });
    }
    // Taken off the logger before `target` is released at the end of the test; otherwise the
    // global logger would be left with a pointer to a destroyed target.
    renderer::global_logger().remove_target(target.get());

    // Each frame's progress lines are the percentages of 1 to 4,096 tiles, in order.
    std::vector<std::string> progress, expected;
    size_t warnings = 0;
    for (const auto& message : captured.handler->messages())
    {
        EXPECT_EQ(message.context, "appleseed");
        // Sorts by level alone: whatever is not a warning counts as progress, so any further
        // message from appleseed during the frames would fail the comparison below.
        if (message.level == Vorn::MessageHandler::Warning)
            ++warnings;
        else
            progress.push_back(message.message);
    }
    for (size_t f = 0; f < frames; ++f)
    {
        for (size_t done = 1; done <= tileCount; ++done)
        {
            char text[48];
            // One decimal is coarser than one tile, which is 0.0244 percent: 1 and 2 tiles both
            // read 0.0% and 3 tiles read 0.1%. Runs of equal lines are therefore expected, and
            // their lengths must match too.
            std::snprintf(text, sizeof text, "rendering, %.1f%% done",
                          100.0 * static_cast<double>(done) / static_cast<double>(tileCount));
            expected.push_back(text);
        }
    }
    EXPECT_EQ(progress, expected);
    // One warning per thread and frame: 2 x 16 = 32.
    EXPECT_EQ(warnings, frames * ThreadCount);
}

// A container builds its lookup indices at its first lookup: threads that all make their first
// lookups in one container at once find every entity, by name and by unique id.
TEST(Concurrency, FirstLookupsOnSixteenThreadsFindEveryLayer)
{
    const size_t shaderCount = 1000;
    VornScene::ShaderNetworkPtr network = new VornScene::ShaderNetwork();
    for (size_t i = 0; i < shaderCount; ++i)
    {
        network->addShader("s" + std::to_string(i), new VornScene::Shader("Test/s", "osl:shader"));
        if (i != 0)
        {
            // Chains the shaders, s1 into s0, s2 into s1 and so on up to s999 into s998, so that
            // every one of them leads to the output on s0.
            network->addConnection(VornScene::ShaderNetwork::Connection(
                VornScene::ShaderNetwork::Parameter("s" + std::to_string(i), "out"),
                VornScene::ShaderNetwork::Parameter("s" + std::to_string(i - 1), "in")));
        }
    }
    network->setOutput(VornScene::ShaderNetwork::Parameter("s0", "out"));
    const auto_release_ptr<renderer::ShaderGroup> group(
        VornAppleseed::ShaderNetworkAlgo::convert(network.get()));
    const renderer::ShaderContainer& shaders = group->shaders();
    // An assertion rather than an expectation, because the threads index the container up to
    // `shaderCount`. The size is all that this test asks of it before they start, which leaves the
    // first lookups to them.
    ASSERT_EQ(shaders.size(), shaderCount);

    // A counter for each thread, written only by that thread and checked at the end, so the
    // lookups need neither a lock nor a test macro inside the threads.
    std::vector<size_t> misses(ThreadCount, 0);
    const auto lookUpEveryLayer = [&](const size_t t)
    {
        // Each thread starts at another layer, so that they ask for different ones at once.
        for (size_t k = 0; k < shaderCount; ++k)
        {
            // The starts are 61 apart: thread 0 begins at 0, thread 1 at 61 and thread 15 at 915.
            // All are below 1000, so no two threads start alike, and the remainder still leads
            // each thread through all the layers.
            const size_t index = (k + t * 61) % shaderCount;
            const renderer::Shader* shader = shaders.get_by_index(index);
            // Compares addresses: a lookup that finds nothing or finds another shader counts as a
            // miss. A shader that fails by name and by id is counted once.
            if (shaders.get_by_name(shader->get_layer()) != shader ||
                shaders.get_by_uid(shader->get_uid()) != shader)
                ++misses[t];
        }
    };
    TestUtils::onThreadsAtOnce(ThreadCount, lookUpEveryLayer);
    EXPECT_EQ(misses, std::vector<size_t>(ThreadCount, 0));
}

// CTest runs every test in a process of its own, and nothing in this one builds the toolkit's
// standard spline bases before the tests start, so these conversions are their first use: the
// threads build their splines' bases from numbers, not from those instances.
TEST(Concurrency, FirstSplineConversionsOnEightThreadsAgree)
{
    using SplineTestUtils::colourSpline;
    using SplineTestUtils::floatSpline;
    const unsigned threadCount = 8;
    std::vector<std::vector<std::string>> results(threadCount);
    const auto convertSplines = [&results](const size_t t)
    {
        // Built inside the thread, so that making the bases is part of what runs at once. The
        // second argument of each basis is its step: 3 for Bezier and 1 for the other two.
        const std::map<Vorn::InternedString, Vorn::DataPtr> parameters = {
            {"a",
             floatSpline(Vorn::CubicBasisf(SplineTestUtils::kBezierMatrix, 3), {{0.0f, 1.0f}})},
            {"b", colourSpline(Vorn::CubicBasisf(SplineTestUtils::kBSplineMatrix, 1),
                               {{0.5f, Imath::Color3f(0.5f)}})},
            {"c",
             floatSpline(Vorn::CubicBasisf(SplineTestUtils::kLinearMatrix, 1), {{1.0f, 0.0f}})},
        };
        results[t] = ParamArrayTestUtils::entries(
            VornAppleseed::ParameterAlgo::convertShaderParameters(parameters));
    };
    TestUtils::onThreadsAtOnce(threadCount, convertSplines);

    // Written out instead of taken from a first run, which would itself be the first use. Each
    // spline becomes three parameters, its basis, positions and values, so the three splines give
    // nine entries; the basis names have to be recognised from the matrices and steps.
    const std::vector<std::string> expected = {
        "aBasis=string bezier",  "aPositions=float[] 0 ",   "aValues=float[] 1 ",
        "bBasis=string bspline", "bPositions=float[] 0.5 ", "bValues=color[] 0.5 0.5 0.5 ",
        "cBasis=string linear",  "cPositions=float[] 1 ",   "cValues=float[] 0 ",
    };
    for (unsigned t = 0; t < threadCount; ++t)
    {
        EXPECT_EQ(results[t], expected) << "thread " << t;
    }
}

} // namespace
