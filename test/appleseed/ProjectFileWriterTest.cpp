// The project file writer: the file as appleseed 2.1 writes it, read back by expat (a conforming
// XML parser) and by the tests' own .binarymesh and .binarycurve readers.

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/camera.h"
#include "renderer/api/color.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/frame.h"
#include "renderer/api/light.h"
#include "renderer/api/material.h"
#include "renderer/api/object.h"
#include "renderer/api/project.h"
#include "renderer/api/scene.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include "BinaryMeshFileReader.h"
#include "CaseName.h"
#include "CurveFileReader.h"
#include "GlobalLocale.h"
#include "LogCapture.h"
#include "ProjectFileChecks.h"
#include "TestFolder.h"
#include "XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using foundation::auto_release_ptr;
using renderer::ParamArray;
using renderer::ProjectFileWriter;
using TestUtils::XmlDocument;
using TestUtils::XmlElement;

namespace
{

using TestUtils::operator<<;

// Builds a pure translation. Elements 3, 7 and 11 of the row-major 4x4 matrix are the ends of its
// first three rows, so translation(1, 2, 3) is written as rows that end in 1, 2 and 3.
foundation::Transformd translation(const double x, const double y, const double z)
{
    foundation::Matrix4d m = foundation::Matrix4d::identity();
    m[3] = x;
    m[7] = y;
    m[11] = z;
    // The inverse of a translation is the translation by the negated offsets, so it is set
    // directly and no numeric inversion can bring rounding into it.
    foundation::Matrix4d inverse = foundation::Matrix4d::identity();
    inverse[3] = -x;
    inverse[7] = -y;
    inverse[11] = -z;
    return foundation::Transformd(m, inverse);
}

// The factory returns its product as an Object. release() gives up that owner so that the pointer
// can be cast down and owned again as a MeshObject; the cast holds because this factory makes mesh
// objects. The mesh has no geometry and no parameters, hence no "filename" of its own.
auto_release_ptr<renderer::MeshObject> makeMesh(const char* name)
{
    return auto_release_ptr<renderer::MeshObject>(static_cast<renderer::MeshObject*>(
        renderer::MeshObjectFactory().create(name, ParamArray()).release()));
}

// One triangle of slot "default", with normals and texture coordinates.
auto_release_ptr<renderer::MeshObject> makeTriangle(const char* name)
{
    auto_release_ptr<renderer::MeshObject> mesh = makeMesh(name);
    mesh->push_vertex(renderer::GVector3(0.0f, 0.0f, 0.0f));
    // Neither 0.1f nor the -0.3f below has an exact binary form, so a writer that passed
    // coordinates through a short decimal text would change them and fail the exact comparison of
    // vertices.
    mesh->push_vertex(renderer::GVector3(1.0f, 0.0f, 0.1f));
    mesh->push_vertex(renderer::GVector3(0.0f, 1.0f, -0.3f));
    // One normal and one texture coordinate serve all three corners, which is why the triangle's
    // indices for them are all 0.
    mesh->push_vertex_normal(renderer::GVector3(0.0f, 0.0f, 1.0f));
    mesh->push_tex_coords(renderer::GVector2(0.25f, 0.75f));
    mesh->push_material_slot("default");
    // Three vertex indices, three normal indices, three texture coordinate indices and the
    // material slot. They refer to what was pushed above: slot 0 is "default", the key that object
    // instances map to a material.
    mesh->push_triangle(renderer::Triangle(0, 1, 2, 0, 0, 0, 0, 0, 0, 0));
    return mesh;
}

// insert() takes the assembly over, so the caller gets it back by looking up its name. The
// reference stays good while the scene holds the assembly, also after the scene itself has been
// handed to a project.
renderer::Assembly& addAssembly(renderer::Scene& scene, const char* name)
{
    scene.assemblies().insert(renderer::AssemblyFactory().create(name));
    return *scene.assemblies().get_by_name(name);
}

// A project of one of each entity the writer writes, as a back-end builds one.
auto_release_ptr<renderer::Project> makeProject()
{
    // Whatever changes here must change in kProjectText too, since several tests compare the
    // written file with that text character by character.
    auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("test");
    project->search_paths().push_back_explicit_path("textures");
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();

    auto_release_ptr<renderer::Camera> camera = renderer::PinholeCameraFactory().create(
        "camera",
        ParamArray().insert("film_dimensions", "0.036 0.024").insert("focal_length", "0.05"));
    // Two keys, so the camera's <transform> elements carry a time attribute, while the light's
    // single transform below is written without one. The offsets are exact in binary and print as
    // themselves followed by zeros.
    camera->transform_sequence().set_transform(0.0f, translation(1.0, 2.0, 3.0));
    camera->transform_sequence().set_transform(0.5f, translation(4.0, 0.25, -6.0));
    scene->cameras().insert(camera);

    // Exact binary fractions, so nine decimals show them without a rounding tail: 0.25 becomes
    // 0.250000000. No alpha is passed, yet the file is expected to hold an <alpha> of 1.
    const float red[] = {1.0f, 0.5f, 0.25f};
    scene->colors().insert(renderer::ColorEntityFactory::create(
        "red", ParamArray().insert("color_space", "linear_rgb"),
        renderer::ColorValueArray(3, red)));
    scene->textures().insert(renderer::DiskTexture2dFactory().create(
        "wood", ParamArray().insert("color_space", "srgb").insert("filename", "wood.png"),
        project->search_paths()));
    scene->texture_instances().insert(renderer::TextureInstanceFactory::create(
        "wood_inst", ParamArray().insert("addressing_mode", "wrap"), "wood"));
    scene->environment_edfs().insert(renderer::HosekEnvironmentEDFFactory().create(
        "sky",
        ParamArray().insert("sun_phi", "0").insert("sun_theta", "45").insert("turbidity", "1")));
    scene->environment_shaders().insert(renderer::EDFEnvironmentShaderFactory().create(
        "sky_shader", ParamArray().insert("environment_edf", "sky")));
    scene->set_environment(renderer::EnvironmentFactory::create(
        "environment",
        ParamArray().insert("environment_edf", "sky").insert("environment_shader", "sky_shader")));

    // The assembly is filled through this reference after it has joined the scene, so nothing has
    // to be moved in at the end.
    renderer::Assembly& assembly = addAssembly(*scene, "assembly");
    auto_release_ptr<renderer::ShaderGroup> group = renderer::ShaderGroupFactory::create("group");
    group->add_shader("shader", "texture2D", "tex",
                      ParamArray().insert("filename", "string wood.png"));
    group->add_shader("surface", "as_disney_material", "surface", ParamArray());
    // A connection names its two shaders by layer, the third argument of add_shader, and not by
    // shader name: "tex" and "surface" here, not "texture2D" and "as_disney_material".
    group->add_connection("tex", "out", "surface", "BaseColor");
    assembly.shader_groups().insert(group);
    assembly.materials().insert(
        renderer::OSLMaterialFactory().create("mat", ParamArray().insert("osl_surface", "group")));
    auto_release_ptr<renderer::Light> lamp =
        renderer::PointLightFactory().create("lamp", ParamArray().insert("intensity", "red"));
    lamp->set_transform(translation(0.0, 10.0, 0.0));
    assembly.lights().insert(lamp);
    assembly.objects().insert(auto_release_ptr<renderer::Object>(makeTriangle("tri").release()));
    // The first dictionary maps slots to materials for the front side, the second for the back,
    // which gives two <assign_material> elements for the one slot. The identity transform leaves
    // no <transform> element in the expected text.
    assembly.object_instances().insert(renderer::ObjectInstanceFactory::create(
        "tri_inst", ParamArray(), "tri", foundation::Transformd::identity(),
        foundation::StringDictionary().insert("default", "mat"),
        foundation::StringDictionary().insert("default", "mat")));
    // No transform is set on the instance, so its element is expected to be empty, with the
    // closing tag on a line of its own.
    scene->assembly_instances().insert(
        renderer::AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
    // Hands the scene over to the project, so everything that is added through `scene` has to come
    // before this line.
    project->set_scene(scene);

    project->set_frame(renderer::FrameFactory::create(
        "beauty", ParamArray().insert("camera", "camera").insert("resolution", "640 480")));
    // Adds the "final" and "interactive" configurations that close the expected file. Their bases
    // appear there only as the values of the base attributes, not as elements.
    project->add_default_configurations();
    return project;
}

// The file of makeProject(), as the facts of appleseed 2.1's writer lay it out (written by hand).
const char* const kProjectText = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- File generated by VornAppleseed bundled appleseed layer )" VORNAPPLESEED_TEST_PROJECT_VERSION
                                 R"(. -->
<project format_revision="31">
    <search_paths>
        <search_path>
            textures
        </search_path>
    </search_paths>
    <scene>
        <camera name="camera" model="pinhole_camera">
            <parameter name="film_dimensions" value="0.036 0.024" />
            <parameter name="focal_length" value="0.05" />
            <transform time="0">
                <matrix>
                    1.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000
                    0.00000000000000000 1.00000000000000000 0.00000000000000000 2.00000000000000000
                    0.00000000000000000 0.00000000000000000 1.00000000000000000 3.00000000000000000
                    0.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000
                </matrix>
            </transform>
            <transform time="0.5">
                <matrix>
                    1.00000000000000000 0.00000000000000000 0.00000000000000000 4.00000000000000000
                    0.00000000000000000 1.00000000000000000 0.00000000000000000 0.25000000000000000
                    0.00000000000000000 0.00000000000000000 1.00000000000000000 -6.00000000000000000
                    0.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000
                </matrix>
            </transform>
        </camera>
        <color name="red">
            <parameter name="color_space" value="linear_rgb" />
            <values>
                1.000000000 0.500000000 0.250000000
            </values>
            <alpha>
                1.000000000
            </alpha>
        </color>
        <texture name="wood" model="disk_texture_2d">
            <parameter name="color_space" value="srgb" />
            <parameter name="filename" value="wood.png" />
        </texture>
        <texture_instance name="wood_inst" texture="wood">
            <parameter name="addressing_mode" value="wrap" />
        </texture_instance>
        <environment_edf name="sky" model="hosek_environment_edf">
            <parameter name="sun_phi" value="0" />
            <parameter name="sun_theta" value="45" />
            <parameter name="turbidity" value="1" />
        </environment_edf>
        <environment_shader name="sky_shader" model="edf_environment_shader">
            <parameter name="environment_edf" value="sky" />
        </environment_shader>
        <environment name="environment" model="generic_environment">
            <parameter name="environment_edf" value="sky" />
            <parameter name="environment_shader" value="sky_shader" />
        </environment>
        <assembly name="assembly">
            <shader_group name="group">
                <shader type="shader" name="texture2D" layer="tex">
                    <parameter name="filename" value="string wood.png" />
                </shader>
                <shader type="surface" name="as_disney_material" layer="surface" />
                <connect_shaders src_layer="tex" src_param="out" dst_layer="surface" dst_param="BaseColor" />
            </shader_group>
            <material name="mat" model="osl_material">
                <parameter name="osl_surface" value="group" />
            </material>
            <light name="lamp" model="point_light">
                <parameter name="intensity" value="red" />
                <transform>
                    <matrix>
                        1.00000000000000000 0.00000000000000000 0.00000000000000000 0.00000000000000000
                        0.00000000000000000 1.00000000000000000 0.00000000000000000 10.00000000000000000
                        0.00000000000000000 0.00000000000000000 1.00000000000000000 0.00000000000000000
                        0.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000
                    </matrix>
                </transform>
            </light>
            <object name="tri" model="mesh_object">
                <parameter name="filename" value="tri.binarymesh" />
            </object>
            <object_instance name="tri_inst" object="tri.tri">
                <assign_material slot="default" side="front" material="mat" />
                <assign_material slot="default" side="back" material="mat" />
            </object_instance>
        </assembly>
        <assembly_instance name="assembly_inst" assembly="assembly">
        </assembly_instance>
    </scene>
    <output>
        <frame name="beauty">
            <parameter name="camera" value="camera" />
            <parameter name="resolution" value="640 480" />
        </frame>
    </output>
    <configurations>
        <configuration name="final" base="base_final" />
        <configuration name="interactive" base="base_interactive" />
    </configurations>
</project>
)";

// The common ground of the suites here: a test builds a project, writes it into the fixture's
// folder, then checks the parsed file, the folder's entries and the captured log. GoogleTest
// constructs a new fixture for each test, so files and messages of one test don't reach the checks
// of another.
class ProjectFileWriterTest : public testing::Test
{
protected:
    // Writes `project` as "<folder>/scene.appleseed"; whether the writer said it did.
    bool write(const renderer::Project& project, const int options = ProjectFileWriter::Defaults,
               const char* extraComments = nullptr)
    {
        // The string that path() returns lives until the end of this full expression, so its
        // c_str() stays valid for the whole call.
        return ProjectFileWriter::write(project, path().c_str(), options, extraComments);
    }

    // Tests in which the write fails build the expected message from this same path, so a change
    // of the file name carries over to them.
    std::string path() const { return m_folder.file("scene.appleseed"); }

    // Parses the written file again on each call. GoogleTest's ASSERT macros need a function that
    // returns void, so a parse error is recorded with EXPECT and the document is returned all the
    // same; the caller's own checks run on after it.
    XmlDocument document() const
    {
        XmlDocument parsed = TestUtils::parseXmlFile(path());
        EXPECT_EQ(parsed.error, "");
        return parsed;
    }

    // Needs a file with a <scene> that directly holds an <assembly>, because both lookups are
    // dereferenced unchecked. The result points into `parsed`, which must outlive it: pass a named
    // document, not the temporary of document().
    const XmlElement& assemblyOf(const XmlDocument& parsed) const
    {
        return *parsed.root.child("scene")->child("assembly");
    }

    // The tests compare the complete list of entries, so a test must put nothing in here that it
    // doesn't also expect to find afterwards.
    TestUtils::TestFolder m_folder;
    appleseed_test::GlobalLogCapture m_log;
};

} // namespace

// The text check covers the project file to the last character. The checks after it cover what the
// text can't show: that nothing was logged, that the geometry file named in it was found, and that
// the folder holds these two files and no leftover.
TEST_F(ProjectFileWriterTest, WritesTheProjectAsAppleseedLaysItOut)
{
    // The temporary project lives until the end of the full expression, so it outlasts the write
    // that reads it.
    ASSERT_TRUE(write(makeProject().ref()));
    EXPECT_EQ(TestUtils::readTextFile(path()), kProjectText);
    EXPECT_EQ(m_log.texts(), std::vector<std::string>());
    const TestUtils::ProjectSummary summary = TestUtils::checkProjectFile(path());
    EXPECT_EQ(summary.geometryFiles, std::vector<std::string>{"tri.binarymesh"});
    EXPECT_EQ(m_folder.entries(), (std::vector<std::string>{"scene.appleseed", "tri.binarymesh"}));
}

// Whatever the global locale, numbers are written with a point and without grouping.
TEST_F(ProjectFileWriterTest, WritesTheSameFileUnderAnyLocale)
{
    // The classic locale with its number punctuation replaced. The object is named so that it
    // lasts to the end of the test; a temporary would be gone before the write. The locale counts
    // the references to its facets, hence the bare `new`.
    const test_locale::GlobalLocale locale(
        std::locale(std::locale::classic(), new test_locale::GroupingNumpunct()));
    ASSERT_TRUE(write(makeProject().ref()));
    EXPECT_EQ(TestUtils::readTextFile(path()), kProjectText);
}

// Compares the geometry file with the object still in memory instead of with a table of numbers,
// so the test also shows that writing left the object's vertices usable.
TEST_F(ProjectFileWriterTest, WritesAnInMemoryMeshBesideTheProjectAsItIs)
{
    auto_release_ptr<renderer::Project> project = makeProject();
    ASSERT_TRUE(write(project.ref()));
    // The cast holds because makeProject() puts a mesh from makeTriangle() under "tri". The
    // project keeps ownership; this is a view that is good as long as `project` is.
    const renderer::MeshObject& mesh = static_cast<const renderer::MeshObject&>(
        *project->get_scene()->assemblies().get_by_name("assembly")->objects().get_by_name("tri"));
    const std::vector<TestUtils::BinaryMesh> meshes =
        TestUtils::BinaryMeshFileReader(m_folder.file("tri.binarymesh")).read();
    // ASSERT, not EXPECT: the lines below index meshes[0], which must not happen when the file
    // held no mesh.
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].name, "tri");
    std::vector<double> vertices;
    for (size_t i = 0; i < mesh.get_vertex_count(); ++i)
    {
        const renderer::GVector3& v = mesh.get_vertex(i);
        // Widening a float to a double is exact, so the vectors can be compared with == and no
        // tolerance.
        vertices.insert(vertices.end(), {v.x, v.y, v.z});
    }
    EXPECT_EQ(meshes[0].vertices, vertices);
    EXPECT_EQ(meshes[0].normals, (std::vector<double>{0.0, 0.0, 1.0}));
    EXPECT_EQ(meshes[0].texCoords, (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(meshes[0].materialSlots, std::vector<std::string>{"default"});
    ASSERT_EQ(meshes[0].faces.size(), 1u);
    // The object itself keeps its parameters: the file's name is the written element's only.
    EXPECT_FALSE(mesh.get_parameters().strings().exist("filename"));
}

// The curve counterpart of the mesh test. It differs in the extension, in the parameter that holds
// the file's name and in the way the instance names its object.
TEST_F(ProjectFileWriterTest, WritesAnInMemoryCurveObjectBesideTheProject)
{
    auto_release_ptr<renderer::Project> project = makeProject();
    renderer::Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
    // The same release, cast and own again as in makeMesh(), here for a curve object.
    auto_release_ptr<renderer::CurveObject> curves(static_cast<renderer::CurveObject*>(
        renderer::CurveObjectFactory().create("hair", ParamArray()).release()));
    // The basis belongs to the object as a whole. Linear is expected to come back from the file as
    // 1.
    curves->push_basis(foundation::CurveBasis::Linear);
    // The one-argument constructor sets all three components, so the points are (0, 0, 0) and (1,
    // 1, 1). A curve of degree one has exactly two control points.
    const renderer::GVector3 points[] = {renderer::GVector3(0.0f), renderer::GVector3(1.0f)};
    curves->push_curve1(renderer::Curve1Type(points, 0.5f, 1.0f, foundation::Color3f(1.0f)));
    // The release moves the curve object into an owner of the base type, as insert() takes
    // objects. `curves` is empty from here on, so the geometry has to be pushed before.
    assembly.objects().insert(auto_release_ptr<renderer::Object>(curves.release()));
    assembly.object_instances().insert(renderer::ObjectInstanceFactory::create(
        "hair_inst", ParamArray(), "hair", foundation::Transformd::identity(),
        foundation::StringDictionary().insert("default", "mat")));
    ASSERT_TRUE(write(project.ref()));

    const XmlDocument parsed = document();
    // Index 0 is "hair" because elements are sorted by name and "hair" comes before "tri",
    // although it was inserted second.
    const XmlElement& written = *assemblyOf(parsed).childrenNamed("object")[0];
    EXPECT_EQ(written.get("name"), "hair");
    EXPECT_EQ(written.get("model"), "curve_object");
    // A curve object names its file in "filepath", where a mesh object uses "filename". The whole
    // map is compared, so a stray extra parameter would fail as well.
    EXPECT_EQ(TestUtils::parametersOf(written),
              (std::map<std::string, std::string>{{"filepath", "hair.binarycurve"}}));
    // appleseed names a curve object it loads after the element alone.
    EXPECT_EQ(assemblyOf(parsed).childrenNamed("object_instance")[0]->get("object"), "hair");
    // Reads the geometry back: one segment, its two points flattened to six floats in the order x,
    // y, z.
    const TestUtils::ReadSegments read = TestUtils::readSegments(m_folder.file("hair.binarycurve"));
    EXPECT_EQ(read.basis, 1);
    ASSERT_EQ(read.segments.size(), 1u);
    EXPECT_EQ(read.segments[0].positions, (std::vector<float>{0, 0, 0, 1, 1, 1}));
    TestUtils::checkProjectFile(path());
}

// Objects that name their files, or that OmitWritingGeometryFiles leaves to the caller.
TEST_F(ProjectFileWriterTest, WritesNoFileForObjectsThatNameTheirOwn)
{
    // makeProject() already holds "tri", which names no file. It is the control: its geometry must
    // still be written beside the two objects added here.
    auto_release_ptr<renderer::Project> project = makeProject();
    renderer::Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
    // "filename" can also be a dictionary with one file for each pose. Both forms count as naming
    // a file, even though the object holds a triangle in memory that could be written.
    auto_release_ptr<renderer::MeshObject> posed = makeTriangle("posed");
    posed->get_parameters().insert("filename", foundation::Dictionary()
                                                   .insert("0", "posed.0.binarymesh")
                                                   .insert("1", "posed.1.binarymesh"));
    assembly.objects().insert(auto_release_ptr<renderer::Object>(posed.release()));
    auto_release_ptr<renderer::MeshObject> named = makeTriangle("named");
    // A path into a folder that doesn't exist here. It is copied into the element as it stands,
    // and neither the folder nor the file is made.
    named->get_parameters().insert("filename", "elsewhere/named.obj");
    assembly.objects().insert(auto_release_ptr<renderer::Object>(named.release()));
    ASSERT_TRUE(write(project.ref()));
    EXPECT_EQ(m_folder.entries(), (std::vector<std::string>{"scene.appleseed", "tri.binarymesh"}));

    const XmlDocument parsed = document();
    // Sorted by name, the objects are "named", "posed" and "tri", which is what the indices below
    // rely on.
    const std::vector<const XmlElement*> objects = assemblyOf(parsed).childrenNamed("object");
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->get("name"), "named");
    EXPECT_EQ(TestUtils::parametersOf(*objects[0]),
              (std::map<std::string, std::string>{{"filename", "elsewhere/named.obj"}}));
    EXPECT_EQ(objects[1]->get("name"), "posed");
    ASSERT_EQ(objects[1]->childNames(), std::vector<std::string>{"parameters"});
    const XmlElement& poses = objects[1]->children[0];
    EXPECT_EQ(poses.get("name"), "filename");
    ASSERT_EQ(poses.children.size(), 2u);
    EXPECT_EQ(poses.children[1].attributes, (std::vector<std::pair<std::string, std::string>>{
                                                {"name", "1"}, {"value", "posed.1.binarymesh"}}));

    // A second folder, so that the tri.binarymesh of the first write can't be mistaken for a file
    // of this one.
    TestUtils::TestFolder other;
    const std::string otherPath = other.file("scene.appleseed");
    // With this option the element still names tri.binarymesh, the name the writer would have
    // used; only the file itself is left out, for the caller to supply.
    ASSERT_TRUE(ProjectFileWriter::write(project.ref(), otherPath.c_str(),
                                         ProjectFileWriter::OmitWritingGeometryFiles));
    EXPECT_EQ(other.entries(), std::vector<std::string>{"scene.appleseed"});
    EXPECT_NE(TestUtils::readTextFile(otherPath).find("<parameter name=\"filename\" "
                                                      "value=\"tri.binarymesh\" />"),
              std::string::npos);
}

namespace
{

// One set of object names that go into the same assembly and the names their mesh files must get.
// The lists run in parallel: files[i] belongs to objects[i].
struct FileNameCase
{
    // The cases' names have to differ and keep to letters, digits and underscores if they are to
    // stand in a GoogleTest test name.
    const char* name;
    std::vector<std::string> objects;
    // The files, in the objects' order.
    std::vector<std::string> files;
};

// Joins the writer's fixture with GetParam(), so the parameterised tests share its folder, log and
// helpers.
class GeometryFileNames : public ProjectFileWriterTest,
                          public testing::WithParamInterface<FileNameCase>
{
};

// Stands before the table because the table uses it: within one source file such objects are
// initialised in the order of their definitions.
const std::string k200(200, 'a');

// Only a leading dot is escaped, so ".." gives "%2E.". A percent sign is escaped too, which keeps
// "a b" (a%20b) apart from an object really called "a%20b" (a%2520b). Names that differ only in
// case get ~2 and ~3 in order of insertion; sorted, "MESH" would come first and take the plain
// name. The stem is cut to 200 characters but never inside an escape: 199 letters and "%2F" make
// 202, so the whole escape is dropped and 199 remain.
const FileNameCase kFileNameCases[] = {
    {"Plain", {"Body-01_a.b"}, {"Body-01_a.b.binarymesh"}},
    {"Separators", {"a/b\\c"}, {"a%2Fb%5Cc.binarymesh"}},
    {"UpAndOut", {"../../escape"}, {"%2E.%2F..%2Fescape.binarymesh"}},
    {"Dots", {".."}, {"%2E..binarymesh"}},
    {"Hidden", {".hidden"}, {"%2Ehidden.binarymesh"}},
    {"Empty", {""}, {"unnamed.binarymesh"}},
    {"Spaces", {"a b"}, {"a%20b.binarymesh"}},
    {"BeyondAscii", {"Z\xC3\xA4hne"}, {"Z%C3%A4hne.binarymesh"}},
    {"Percent", {"100%"}, {"100%25.binarymesh"}},
    {"CaseOnly",
     {"Mesh", "mesh", "MESH"},
     {"Mesh.binarymesh", "mesh~2.binarymesh", "MESH~3.binarymesh"}},
    {"ClashAfterEscape", {"a b", "a%20b"}, {"a%20b.binarymesh", "a%2520b.binarymesh"}},
    {"CutTo200", {k200 + "b"}, {k200 + ".binarymesh"}},
    {"CutBeforeAnEscape", {std::string(199, 'a') + "/"}, {std::string(199, 'a') + ".binarymesh"}},
};

} // namespace

// Object names come from anywhere: no file leaves the project's folder or takes another's.
TEST_P(GeometryFileNames, StayInTheFolderAndApart)
{
    // A bare project with one assembly, so the folder holds nothing but the project file and the
    // geometry files of the case.
    auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    renderer::Assembly& assembly = addAssembly(*scene, "assembly");
    // Objects go in in the order of the case, which matters for "CaseOnly": the first one inserted
    // keeps its name without a number.
    for (const std::string& name : GetParam().objects)
    {
        assembly.objects().insert(
            auto_release_ptr<renderer::Object>(makeTriangle(name.c_str()).release()));
    }
    project->set_scene(scene);
    ASSERT_TRUE(write(project.ref()));

    const XmlDocument parsed = document();
    const std::vector<const XmlElement*> objects = assemblyOf(parsed).childrenNamed("object");
    // The loop below runs over objects.size() and indexes the case's lists with it, so the counts
    // must agree first.
    ASSERT_EQ(objects.size(), GetParam().files.size());
    // Elements come out sorted by name while the case lists its files in order of insertion, so
    // they are matched by name and not by position.
    std::map<std::string, const XmlElement*> byName;
    for (const XmlElement* object : objects)
    {
        byName[object->get("name")] = object;
    }
    std::vector<std::string> expectedEntries{"scene.appleseed"};
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // operator[] adds a null pointer for a name that isn't there, and the ASSERT after it
        // stops the test before the pointer is used.
        const XmlElement* object = byName[GetParam().objects[i]];
        ASSERT_NE(object, nullptr) << GetParam().objects[i];
        EXPECT_EQ(TestUtils::parametersOf(*object).at("filename"), GetParam().files[i]);
        // The mesh in the file bears the object's unescaped name. Had two objects been given the
        // same file, the later one would have overwritten the earlier and a name here would be
        // wrong.
        const std::vector<TestUtils::BinaryMesh> meshes =
            TestUtils::BinaryMeshFileReader(m_folder.path() / GetParam().files[i]).read();
        ASSERT_EQ(meshes.size(), 1u);
        EXPECT_EQ(meshes[0].name, GetParam().objects[i]);
        expectedEntries.push_back(GetParam().files[i]);
    }
    // The folder's entries are compared in sorted order. Comparing the full list also shows that
    // nothing more was written, for example a folder made from a slash in a name.
    std::sort(expectedEntries.begin(), expectedEntries.end());
    EXPECT_EQ(m_folder.entries(), expectedEntries);
}

// The last argument makes the suffix of each test's name, so a failure is reported by its case and
// not just by its index.
INSTANTIATE_TEST_SUITE_P(Names, GeometryFileNames, testing::ValuesIn(kFileNameCases),
                         TestUtils::CaseName());

namespace
{

// The numbers of a <matrix> or <values> element, read as doubles.
std::vector<double> numbersOf(const XmlElement& element)
{
    // Text that can't be read is reported but doesn't stop the test, so callers check the number
    // of values before they index the result.
    std::vector<double> numbers;
    EXPECT_TRUE(TestUtils::readNumbers(element.text, numbers)) << element.text;
    return numbers;
}

// Compares the bytes because == holds 0.0 and -0.0 equal, which would let a lost minus sign pass.
// Meant for plain float and double values, which have no padding bytes.
template <typename T>
bool sameBits(const T a, const T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One float and the three texts it must get, as its three uses have digits of their own: 17
// decimals in a matrix, 9 decimals in a colour, 6 significant digits in a time. A third is thus
// 0.33333334326744080, 0.333333343 and, as six digits don't read back, 0.33333334.
struct NumberCase
{
    const char* name;
    float value;
    // Written with appleseed's digits (else the shortest text that reads back).
    const char* matrixText;
    // Nine decimals are kept where they read back to the same float. 1.5e-20 would become
    // 0.000000000, so the shortest text, 1.5e-20, takes over.
    const char* colourText;
    // The six digits win whenever they read back, even if a shorter text would do: the smallest
    // denormal is 1.4013e-45 as a time but 1e-45 as a colour.
    const char* timeText;
};

// In "Small" 17 decimals would give 0.01234567817300558, one digit short of the double, so the
// shortest exact text with 18 decimals is expected. "Large" stays in fixed notation in matrix and
// colour, since its digits read back however long they are.
const NumberCase kNumberCases[] = {
    {"One", 1.0f, "1.00000000000000000", "1.000000000", "1"},
    {"Half", 0.5f, "0.50000000000000000", "0.500000000", "0.5"},
    {"NegativeZero", -0.0f, "-0.00000000000000000", "-0.000000000", "-0"},
    {"Tenth", 0.1f, "0.10000000149011612", "0.100000001", "0.1"},
    {"Third", 1.0f / 3.0f, "0.33333334326744080", "0.333333343", "0.33333334"},
    // Small values, which 17 or 9 decimals (or to_string's six digits) would cut short.
    {"Small", 0.012345678f, "0.012345678173005581", "0.012345678", "0.012345678"},
    {"Tiny", 1.5e-20f, "1.4999999523982838e-20", "1.5e-20", "1.5e-20"},
    {"Denormal", std::numeric_limits<float>::denorm_min(), "1.401298464324817e-45", "1e-45",
     "1.4013e-45"},
    {"Large", 3.0e38f, "300000000549775575777803994281145270272.00000000000000000",
     "300000000549775575777803994281145270272.000000000", "3e+38"},
    {"Negative", -1234.5678f, "-1234.56774902343750000", "-1234.567749023", "-1234.5677"},
};

// Gives NumberCase values to tests that use the writer's fixture.
class NumberTexts : public ProjectFileWriterTest, public testing::WithParamInterface<NumberCase>
{
};

} // namespace

// Every number reads back to the very value: a matrix element to the double, a colour value and
// a time to the float.
TEST_P(NumberTexts, ReadBackBitForBit)
{
    // The same value goes into one file three times: as a matrix element, as the time of the key
    // and as a colour value.
    const float value = GetParam().value;
    auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    foundation::Matrix4d matrix = foundation::Matrix4d::identity();
    // The second element of the first row. The conversion is exact, so the element must read back
    // as precisely this double.
    matrix[1] = double(value);
    // Never the identity, which a sequence of one key would leave out.
    matrix[3] = 2.0;
    auto_release_ptr<renderer::Camera> camera =
        renderer::PinholeCameraFactory().create("camera", ParamArray());
    camera->transform_sequence().set_transform(value, foundation::Transformd(matrix, matrix));
    scene->cameras().insert(camera);
    // The second value isn't just filler: it puts a space after the first one, which the last
    // check uses to cut out the first value's text.
    const float values[] = {value, 2.0f};
    scene->colors().insert(renderer::ColorEntityFactory::create(
        "c", ParamArray(), renderer::ColorValueArray(2, values)));
    project->set_scene(scene);
    ASSERT_TRUE(write(project.ref()));

    const XmlDocument parsed = document();
    // The scene has one camera with one key, so these lookups lead to the only <transform> in the
    // file.
    const XmlElement& transform = *parsed.root.child("scene")->child("camera")->child("transform");
    EXPECT_EQ(transform.get("time"), GetParam().timeText);
    // from_chars leaves its target alone when it can't parse. This 0.0f then fails the comparison
    // in all cases, "NegativeZero" included, since the sign bit differs.
    float time = 0.0f;
    const std::string& timeText = transform.get("time");
    // Reads straight to float and takes no notice of the locale. Going through a double first
    // would round twice.
    std::from_chars(timeText.data(), timeText.data() + timeText.size(), time);
    EXPECT_TRUE(sameBits(time, value)) << timeText;

    const std::vector<double> numbers = numbersOf(*transform.child("matrix"));
    ASSERT_EQ(numbers.size(), 16u);
    // Checks the element by position, which the text search that follows doesn't do.
    EXPECT_TRUE(sameBits(numbers[1], double(value)));
    // The spaces on both sides make the search match a whole number and not a part of a longer
    // one. They are there because the element stands between two others in its row.
    EXPECT_NE(transform.child("matrix")->text.find(" " + std::string(GetParam().matrixText) + " "),
              std::string::npos)
        << transform.child("matrix")->text;

    const XmlElement& colour = *parsed.root.child("scene")->child("color");
    // Only the count is taken from these doubles. The text has just enough digits for a float:
    // 0.100000001 read as a double isn't the double that equals 0.1f, so the value is read again
    // as a float below.
    const std::vector<double> colourValues = numbersOf(*colour.child("values"));
    ASSERT_EQ(colourValues.size(), 2u);
    float read = 0.0f;
    const std::string colourText = colour.child("values")->text;
    // Skips the line break and the indentation that come before the first value, as from_chars
    // accepts no leading white space.
    const size_t first = colourText.find_first_not_of(" \n");
    std::from_chars(colourText.data() + first, colourText.data() + colourText.size(), read);
    EXPECT_TRUE(sameBits(read, value)) << colourText;
    // Takes the text from the first digit or sign up to the space before the second value.
    EXPECT_EQ(colourText.substr(first, colourText.find(' ', first) - first), GetParam().colourText);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberTexts, testing::ValuesIn(kNumberCases),
                         TestUtils::CaseName());

namespace
{

// A text that is legal in XML but would not survive if it were written without escapes, or that a
// careless escape would damage.
struct EscapeCase
{
    const char* name;
    const char* text;
};

// "Whitespace" is the subtle case: a parser turns a literal tab or line break in an attribute into
// a space, and a literal "\r\n" in content into "\n". Such characters come back only if they are
// written as character references. "Markup" holds a ready-made "&amp;" that must come back as
// those five characters, not as "&".
const EscapeCase kEscapeCases[] = {
    {"Markup", "<a href=\"x\">&amp;</a>"},
    {"Apostrophe", "it's"},
    {"Whitespace", "tab\there\nline\r\nend  "},
    {"BeyondAscii", "Z\xC3\xA4hne \xE2\x82\xAC \xF0\x9F\x8E\xA8"},
    {"Empty", ""},
};

// Gives EscapeCase texts to tests that use the writer's fixture.
class EscapedTexts : public ProjectFileWriterTest, public testing::WithParamInterface<EscapeCase>
{
};

} // namespace

// Names and values read back as they were, through an XML parser's reference resolution and
// attribute normalisation.
TEST_P(EscapedTexts, ReadBackAsTheyWere)
{
    // The text is put into each place where the writer takes a string from the caller in this
    // project: search path, parameter key and value, entity names, material slot and material. The
    // fixed words before it keep the places apart in a failure message.
    const std::string text = GetParam().text;
    auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    project->search_paths().push_back_explicit_path(("path " + text).c_str());
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    scene->get_parameters().insert(("key" + text).c_str(), text.c_str());
    renderer::Assembly& assembly = addAssembly(*scene, ("assembly" + text).c_str());
    // The assembly holds no object of this name. The writer then can't tell what kind of object is
    // meant and writes the name as given, without the "tri.tri" form that an in-memory mesh gets
    // in makeProject().
    assembly.object_instances().insert(renderer::ObjectInstanceFactory::create(
        ("instance" + text).c_str(), ParamArray(), ("object" + text).c_str(),
        foundation::Transformd::identity(),
        foundation::StringDictionary().insert(("slot" + text).c_str(), text.c_str())));
    project->set_scene(scene);
    ASSERT_TRUE(write(project.ref()));

    const XmlDocument parsed = document();
    const XmlElement& sceneElement = *parsed.root.child("scene");
    EXPECT_EQ(sceneElement.children[0].attributes,
              (std::vector<std::pair<std::string, std::string>>{{"name", "key" + text},
                                                                {"value", text}}));
    const XmlElement& assemblyElement = *sceneElement.child("assembly");
    EXPECT_EQ(assemblyElement.get("name"), "assembly" + text);
    const XmlElement& instance = *assemblyElement.child("object_instance");
    EXPECT_EQ(instance.get("name"), "instance" + text);
    EXPECT_EQ(instance.get("object"), "object" + text);
    EXPECT_EQ(instance.child("assign_material")->get("slot"), "slot" + text);
    EXPECT_EQ(instance.child("assign_material")->get("material"), text);
    // The path stands on a line of its own, as appleseed writes it; its reader trims the line.
    const std::string pathText = parsed.root.child("search_paths")->child("search_path")->text;
    // A search and not an equality, because the element's text also holds the line breaks and
    // indentation around the path.
    EXPECT_NE(pathText.find("path " + text), std::string::npos) << pathText;
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapedTexts, testing::ValuesIn(kEscapeCases),
                         TestUtils::CaseName());

namespace
{

// A text that must stop the write and the reason that the log must give for it.
struct RefusalCase
{
    const char* name;
    // Holds raw bytes, which needn't be valid UTF-8.
    std::string text;
    // The end of the logged sentence without its full stop, which the test adds.
    const char* reason;
};

// Two reasons are told apart. Bytes that don't decode are "not UTF-8": a lone lead byte, '/' spelt
// in two bytes, a surrogate, a code point just above U+10FFFF. Bytes that decode well but to a
// character outside XML 1.0's range, such as U+0001 or U+FFFE, get the other reason.
const RefusalCase kRefusalCases[] = {
    {"ControlCharacter", std::string("a\x01z"), "a character that XML 1.0 cannot hold"},
    {"NotUtf8", std::string("caf\xE9"), "bytes that are not UTF-8"},
    {"CutShort", std::string("\xC3"), "bytes that are not UTF-8"},
    {"Overlong", std::string("\xC0\xAF"), "bytes that are not UTF-8"},
    {"Surrogate", std::string("\xED\xA0\x80"), "bytes that are not UTF-8"},
    {"BeyondUnicode", std::string("\xF4\x90\x80\x80"), "bytes that are not UTF-8"},
    {"NonCharacter", std::string("\xEF\xBF\xBE"), "a character that XML 1.0 cannot hold"},
};

// Gives RefusalCase texts to tests that use the writer's fixture.
class UnwritableTexts : public ProjectFileWriterTest,
                        public testing::WithParamInterface<RefusalCase>
{
};

} // namespace

// A text that no XML reader would take back refuses the whole write: nothing is written.
TEST_P(UnwritableTexts, RefuseTheWrite)
{
    // Starts from the full project on purpose of its mesh: "tri" would normally get a file, so an
    // empty folder shows that the text is refused before any geometry is written.
    auto_release_ptr<renderer::Project> project = makeProject();
    project->get_scene()
        ->assemblies()
        .get_by_name("assembly")
        ->materials()
        .insert(renderer::GenericMaterialFactory().create(
            "plain", ParamArray().insert("bsdf", GetParam().text)));
    EXPECT_FALSE(write(project.ref()));
    // The complete log is compared, so the refusal must be reported once and with nothing else.
    // The message names the attribute and the element that hold the text, not the entity.
    EXPECT_EQ(m_log.texts(),
              std::vector<std::string>{"failed to write project file " + path() +
                                       ": the value attribute of a <parameter> element holds " +
                                       GetParam().reason + "."});
    // Neither tri.binarymesh nor a partly written project file may remain.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Texts, UnwritableTexts, testing::ValuesIn(kRefusalCases),
                         TestUtils::CaseName());

// Extra comments are split at line breaks, one XML comment for each line that isn't empty, with a
// space at both ends. "first\n\nsecond <&>\n" gives two. Markup characters stay as they are, since
// a comment has no escapes.
TEST_F(ProjectFileWriterTest, WritesTheHeaderCommentAndExtraComments)
{
    auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    ASSERT_TRUE(write(project.ref(), ProjectFileWriter::Defaults, "first\n\nsecond <&>\n"));
    const XmlDocument parsed = document();
    EXPECT_EQ(parsed.comments, (std::vector<std::string>{
                                   " File generated by VornAppleseed bundled appleseed layer " +
                                       std::string(VORNAPPLESEED_TEST_PROJECT_VERSION) + ". ",
                                   " first ", " second <&> "}));

    // Leaving out the header comment leaves out the extra comments as well. This write replaces
    // the file of the one before, and the text shows the smallest project: an empty <scene> and
    // <configurations>, with no <search_paths> or <output>.
    ASSERT_TRUE(write(project.ref(), ProjectFileWriter::OmitHeaderComment, "ignored"));
    EXPECT_EQ(TestUtils::readTextFile(path()), R"(<?xml version="1.0" encoding="UTF-8"?>
<project format_revision="31">
    <scene>
    </scene>
    <configurations>
    </configurations>
</project>
)");
}

TEST_F(ProjectFileWriterTest, RefusesCommentsThatXmlCannotHold)
{
    const auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    // One text for each rule: "--" inside, "-" at the end, and a control character. Comments have
    // no escapes, so there is no other way to write these and the write is refused.
    for (const char* comment : {"a -- b", "ends in -", "\x01"})
    {
        EXPECT_FALSE(write(project.ref(), ProjectFileWriter::Defaults, comment)) << comment;
    }
    // The three refusals in the order of the loop. Lines are counted from 1, and the first two
    // share one message because a single check covers both rules.
    EXPECT_EQ(m_log.texts(),
              (std::vector<std::string>{
                  "failed to write project file " + path() +
                      ": extra comment line 1 holds \"--\" or ends in \"-\", which an XML "
                      "comment cannot.",
                  "failed to write project file " + path() +
                      ": extra comment line 1 holds \"--\" or ends in \"-\", which an XML "
                      "comment cannot.",
                  "failed to write project file " + path() +
                      ": extra comment line 1 holds a character that XML 1.0 cannot hold."}));
    // Refused before the file is created, so none of the three attempts leaves anything behind.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>());
}

// Sorted by name whatever the order of insertion; base configurations are never written, and
// assemblies of another model say so.
TEST_F(ProjectFileWriterTest, SortsEveryKindOfEntityByName)
{
    auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    // Inserted out of order, with "B" beside "b" to show that sorting goes by character code:
    // capitals come before small letters, giving B, a, b, c.
    for (const char* name : {"b", "a", "B", "c"})
    {
        scene->cameras().insert(renderer::PinholeCameraFactory().create(name, ParamArray()));
        scene->assemblies().insert(renderer::AssemblyFactory().create(name));
        scene->assembly_instances().insert(
            renderer::AssemblyInstanceFactory::create(name, ParamArray(), name));
        // Made without a base, unlike the default configurations of makeProject().
        project->configurations().insert(renderer::ConfigurationFactory::create(name));
    }
    project->set_scene(scene);
    ASSERT_TRUE(write(project.ref()));
    const XmlDocument parsed = document();
    std::vector<std::string> names;
    // Collects the element's kind with its name, so the check covers both orders at once: cameras,
    // then assemblies, then assembly instances, and names sorted within each kind.
    for (const XmlElement& child : parsed.root.child("scene")->children)
    {
        names.push_back(child.name + " " + child.get("name"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "camera B", "camera a", "camera b", "camera c", "assembly B", "assembly a",
                         "assembly b", "assembly c", "assembly_instance B", "assembly_instance a",
                         "assembly_instance b", "assembly_instance c"}));
    names.clear();
    for (const XmlElement& child : parsed.root.child("configurations")->children)
    {
        // Without a base there must be no base attribute at all, not an empty one.
        EXPECT_EQ(child.attributeNames(), std::vector<std::string>{"name"});
        names.push_back(child.get("name"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "c"}));
}

// Nesting that input decides (child dictionaries, assemblies in assemblies), each level closed
// where it ends. (The writer walks it from a stack of its own; the file grows with the square of
// the depth, by its indentation, which keeps the test to a few thousand levels.)
TEST_F(ProjectFileWriterTest, WritesDeepNesting)
{
    // Used for both nestings, which lie side by side in the scene: one of dictionaries, one of
    // assemblies.
    const size_t depth = 3000;
    auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    // Hides the fixture's path() in this test, hence the this->path() further down.
    std::string path = "d";
    for (size_t i = 1; i < depth; ++i)
    {
        path += ".d";
    }
    // The dots split the path into 3000 keys. The first 2999 become nested dictionaries and the
    // last is the key of "leaf".
    scene->get_parameters().insert_path(path.c_str(), "leaf");
    renderer::Assembly* assembly = &addAssembly(*scene, "a");
    // Starts at 1 because addAssembly() has already made the outermost level.
    for (size_t i = 1; i < depth; ++i)
    {
        assembly->assemblies().insert(renderer::AssemblyFactory().create("a"));
        // Steps down into the assembly just inserted. It is the only one at its level, so begin()
        // finds it.
        assembly = &*assembly->assemblies().begin();
    }
    project->set_scene(scene);
    ASSERT_TRUE(write(project.ref()));

    const std::string text = TestUtils::readTextFile(this->path());
    const XmlDocument parsed = TestUtils::parseXml(text);
    ASSERT_EQ(parsed.error, "");
    size_t parameters = 0;
    // Goes down one level at a time in a loop, so the test itself needs no deep recursion to walk
    // the tree.
    for (const XmlElement* e = parsed.root.child("scene")->child("parameters"); e != nullptr;
         e = e->child("parameters"))
    {
        ++parameters;
        if (e->child("parameters") == nullptr)
        {
            EXPECT_EQ(e->child("parameter")->get("value"), "leaf");
        }
    }
    // The path's last key is the leaf's.
    EXPECT_EQ(parameters, depth - 1);
    size_t assemblies = 0;
    for (const XmlElement* e = parsed.root.child("scene")->child("assembly"); e != nullptr;
         e = e->child("assembly"))
    {
        ++assemblies;
    }
    // One element for each level, the outermost included, so here the count is the full depth
    // where the dictionaries had one less.
    EXPECT_EQ(assemblies, depth);
}

namespace
{

// A state of the folder and a file name with which the write must fail, and the reason to be
// logged.
struct FailureCase
{
    const char* name;
    // Made in the folder before the write: folders end in "/".
    std::vector<std::string> make;
    // The project file's path in the folder.
    const char* file;
    // The error logged last, after "failed to write project file <path>: ".
    const char* error;
};

// The first three reasons are the system's own error texts with a full stop added, so they depend
// on the platform's wording. "Packed" is refused for its extension, before the file system has a
// say.
const FailureCase kFailureCases[] = {
    {"MissingFolder", {}, "absent/scene.appleseed", "No such file or directory."},
    {"FolderUnderAFile", {"file"}, "file/scene.appleseed", "Not a directory."},
    {"ProjectIsAFolder", {"scene.appleseed/"}, "scene.appleseed", "Is a directory."},
    {"Packed", {}, "scene.appleseedz", "packed projects (.appleseedz) are not supported."},
};

// Gives FailureCase values to tests that use the writer's fixture.
class WriteFailures : public ProjectFileWriterTest, public testing::WithParamInterface<FailureCase>
{
};

} // namespace

// A failed write says why and returns false, and leaves nothing under the project's name.
TEST_P(WriteFailures, LeaveNothingUnderTheName)
{
    for (const std::string& entry : GetParam().make)
    {
        // The slash at the end tells folders from files. Entries mustn't be empty strings, for
        // which back() is undefined.
        if (entry.back() == '/')
        {
            std::filesystem::create_directories(m_folder.path() / entry);
        }
        else
        {
            // The temporary stream is closed at the end of the statement, so the file is complete
            // before the writer meets it.
            std::ofstream(m_folder.file(entry)) << "old";
        }
    }
    // Taken after the preparation and before the write, so the comparison at the end covers the
    // writer's doing alone.
    const std::vector<std::string> before = m_folder.entries();
    const std::string file = m_folder.file(GetParam().file);
    // An empty project has no geometry files, so the failure comes from the project file's own
    // path.
    auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    // Calls the writer directly because the fixture's write() has a fixed file name.
    EXPECT_FALSE(ProjectFileWriter::write(project.ref(), file.c_str()));
    // back() on an empty vector is undefined, so the test must stop here if nothing was logged.
    ASSERT_FALSE(m_log.texts().empty());
    EXPECT_EQ(m_log.texts().back(),
              "failed to write project file " + file + ": " + GetParam().error);
    EXPECT_EQ(m_folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailures, testing::ValuesIn(kFailureCases),
                         TestUtils::CaseName());

TEST_F(ProjectFileWriterTest, RefusesANullPath)
{
    EXPECT_FALSE(ProjectFileWriter::write(renderer::ProjectFactory::create("p").ref(), nullptr));
    // With no path to name, the message goes without one, unlike the other failures.
    EXPECT_EQ(m_log.texts(),
              std::vector<std::string>{"failed to write project file: no file name."});
}

// A geometry file that cannot be written stops the write before the project file, and an
// existing project file is left as it was.
TEST_F(ProjectFileWriterTest, StopsAtAGeometryFileItCannotWrite)
{
    // The old content is the marker: if it is still there at the end, the project file was never
    // opened for writing.
    std::ofstream(path()) << "old";
    // A folder that bears the mesh file's name makes opening that file fail, whatever the rights
    // of the user who runs the test.
    std::filesystem::create_directory(m_folder.file("tri.binarymesh"));
    EXPECT_FALSE(write(makeProject().ref()));
    const std::vector<std::string> texts = m_log.texts();
    // Two messages, the cause first: the mesh writer reports the system's error, then the project
    // writer says which object's file stopped it. ASSERT guards the indexing below.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "failed to write mesh file " + m_folder.file("tri.binarymesh") + ": Is a directory.");
    EXPECT_EQ(texts[1], "failed to write project file " + path() + ": geometry file " +
                            m_folder.file("tri.binarymesh") + " of object \"tri\" not written.");
    EXPECT_EQ(TestUtils::readTextFile(path()), "old");
}

// The counterpart of the test before: when the write succeeds, the old content must be gone
// entirely, which comparing the whole text shows.
TEST_F(ProjectFileWriterTest, ReplacesAnExistingProjectFile)
{
    std::ofstream(path()) << "old";
    ASSERT_TRUE(write(makeProject().ref()));
    EXPECT_EQ(TestUtils::readTextFile(path()), kProjectText);
}
