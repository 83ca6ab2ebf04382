// The example's project (--project) for each real model file of the library's tests, written and
// read back on appleseed's terms: an XML parser (expat) reads the project file, every reference
// in it resolves, and every geometry file, read by the tests' own readers, holds the converted
// object it stands for, bit for bit.

#include "Project.h"
#include "Hair.h"
#include "Lights.h"
#include "Meshes.h"
#include "ModelLoader.h"
#include "OutputFolder.h"

#include "BinaryMeshFileReader.h"
#include "CurveFileReader.h"
#include "MeshTestUtils.h"
#include "ProjectFileChecks.h"
#include "TestFolder.h"
#include "XmlDocument.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"
#include "renderer/api/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using MeshTestUtils::ModelFile;

namespace
{

using TestUtils::operator<<;

class ExampleProjects : public testing::TestWithParam<ModelFile>
{
};

} // namespace

TEST_P(ExampleProjects, ResolveAndReadBackAsConverted)
{
    const std::string file = std::string(VORN_TEST_MODELS) + "/" + GetParam().file;
    if (!std::filesystem::exists(file))
    {
        GTEST_SKIP() << file << " is not installed";
    }
    const TestUtils::TestFolder folder;
    const std::string path = folder.file("scene.appleseed");
    const ModelLoader::Model model = ModelLoader::load(file);
    Meshes::Conversion conversion = Meshes::convert(file, model, nullptr);
    const ModelLoader::Mesh& first = model.meshes.front();
    foundation::auto_release_ptr<renderer::CurveObject> hair =
        Hair::growAndConvert(first.name, *first.primitive);
    // What the files must hold: the same conversion again (the project takes its objects).
    const Meshes::Conversion expected = Meshes::convert(file, model, nullptr);
    const foundation::auto_release_ptr<renderer::CurveObject> expectedHair =
        Hair::growAndConvert(first.name, *first.primitive);

    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    Lights::convert(file, model, *scene, Project::addAssembly(*scene).lights());
    Project::write(path, file, model, conversion, hair, scene);

    const TestUtils::ProjectSummary summary = TestUtils::checkProjectFile(path);
    size_t converted = 0;
    std::vector<std::string> names;
    for (const Meshes::Converted& mesh : expected.meshes)
    {
        names.push_back(mesh.name);
        converted += mesh.object ? 1 : 0;
    }
    EXPECT_EQ(summary.counts.at("camera"), 1u);
    EXPECT_EQ(summary.counts.at("assembly"), 1u);
    EXPECT_EQ(summary.counts.at("assembly_instance"), 1u);
    // A model's own lights are its lighting; one without any gets the example's light, a sun and
    // the sky the sun is bound to.
    const size_t modelLights = ModelLoader::loadLights(file).lights.size();
    const bool examplesLights = modelLights == 0;
    EXPECT_EQ(summary.counts.count("environment") ? summary.counts.at("environment") : 0u,
              examplesLights ? 1u : 0u);
    EXPECT_EQ(summary.counts.at("material"), model.materials.size());
    EXPECT_EQ(summary.counts.at("shader_group"), model.materials.size());
    EXPECT_EQ(summary.counts.at("object"), converted + 1);
    EXPECT_EQ(summary.counts.at("object_instance"), converted + 1);
    EXPECT_EQ(summary.counts.at("light"), examplesLights ? 2u : modelLights);

    const std::vector<std::string> stems = OutputFolder::meshFileNames(names, "");
    std::vector<std::string> files;
    for (size_t m = 0; m < expected.meshes.size(); ++m)
    {
        if (!expected.meshes[m].object)
        {
            continue;
        }
        const auto& mesh = static_cast<const renderer::MeshObject&>(*expected.meshes[m].object);
        for (size_t pose = 0; pose <= mesh.get_motion_segment_count(); ++pose)
        {
            const std::string name = stems[m] + "." + std::to_string(pose) + ".binarymesh";
            files.push_back(name);
            SCOPED_TRACE(name);
            const std::vector<TestUtils::BinaryMesh> read =
                TestUtils::BinaryMeshFileReader(folder.path() / name).read();
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read[0].materialSlots, std::vector<std::string>{"default"});
            TestUtils::expectSameMesh(mesh, stems[m], read[0], pose);
        }
    }
    files.push_back("curves.binarycurve");
    // The project lists its objects by name.
    std::vector<std::string> named = summary.geometryFiles;
    std::sort(named.begin(), named.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(named, files);
    // The hair grows over the first mesh and wears its material, on both sides.
    if (expected.meshes.front().object)
    {
        std::map<std::string, std::vector<std::string>> worn;
        const TestUtils::XmlDocument document = TestUtils::parseXmlFile(path);
        for (const TestUtils::XmlElement* assembly :
             document.root.child("scene")->childrenNamed("assembly"))
        {
            for (const TestUtils::XmlElement* instance : assembly->childrenNamed("object_instance"))
            {
                for (const TestUtils::XmlElement* assigned :
                     instance->childrenNamed("assign_material"))
                {
                    worn[instance->get("name")].push_back(assigned->get("material"));
                }
            }
        }
        const std::vector<std::string> firstMesh = worn[stems.front() + "_inst"];
        ASSERT_EQ(firstMesh.size(), 2u);
        EXPECT_EQ(worn["curves_inst"], firstMesh);
    }
    const TestUtils::ReadSegments segments =
        TestUtils::readSegments(folder.path() / "curves.binarycurve");
    TestUtils::expectSameStrands(segments.segments, TestUtils::storedSegments(*expectedHair));
}

INSTANTIATE_TEST_SUITE_P(Models, ExampleProjects, testing::ValuesIn(MeshTestUtils::RealModelFiles),
                         TestUtils::CaseName());
