#include "VornAppleseed/TextureAlgo.h"

#include "TestUtils.h"

#include "Vorn/Exception.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/uid.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

typedef std::string (*CreateFunction)(renderer::TextureContainer&,
                                      renderer::TextureInstanceContainer&,
                                      const foundation::SearchPaths&, const std::string&,
                                      const std::string&);

struct EntryPoint
{
    const char* name;
    CreateFunction create;
    const char* alphaMode; // the instance's "alpha_mode", or null for no parameters
};

void PrintTo(const EntryPoint& entryPoint, std::ostream* os)
{
    *os << entryPoint.name;
}

const EntryPoint kEntryPoints[] = {
    {"Texture", &VornAppleseed::TextureAlgo::createTextureEntity, nullptr},
    {"AlphaMap", &VornAppleseed::TextureAlgo::createAlphaMapTextureEntity, "detect"},
};

// Relative, with a space and a percent sign: the name must reach appleseed untouched.
const char* const kFileName = "maps/oak 100%.exr";

// Runs every case through both entry points, which must agree on everything but the alpha mode.
class TextureAlgoTest : public ::testing::TestWithParam<EntryPoint>
{
protected:
    TextureAlgoTest() { m_searchPaths.push_back_explicit_path("/project/textures"); }

    std::string create(const std::string& textureName)
    {
        return GetParam().create(m_textures, m_instances, m_searchPaths, textureName, kFileName);
    }

    // The texture named textureName is a disk texture of kFileName in linear RGB.
    void expectTexture(const std::string& textureName) const
    {
        SCOPED_TRACE("texture " + textureName);
        const renderer::Texture* texture = m_textures.get_by_name(textureName.c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->get_model(), "disk_texture_2d");
        renderer::ParamArray expected;
        expected.insert("filename", kFileName);
        expected.insert("color_space", "linear_rgb");
        EXPECT_EQ(texture->get_parameters(), expected);
    }

    // The instance named instanceName refers to textureName with the entry point's parameters and
    // no transformation.
    void expectInstance(const std::string& instanceName, const std::string& textureName) const
    {
        SCOPED_TRACE("instance " + instanceName);
        const renderer::TextureInstance* instance = m_instances.get_by_name(instanceName.c_str());
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->get_texture_name(), textureName);
        EXPECT_EQ(instance->get_transform(), foundation::Transformf::identity());
        renderer::ParamArray expected;
        if (GetParam().alphaMode)
            expected.insert("alpha_mode", GetParam().alphaMode);
        EXPECT_EQ(instance->get_parameters(), expected);
    }

    foundation::SearchPaths m_searchPaths;
    renderer::TextureContainer m_textures;
    renderer::TextureInstanceContainer m_instances;
};

TEST_P(TextureAlgoTest, CreatesATextureAndAnInstanceReferringToIt)
{
    EXPECT_EQ(create("wood"), "wood_instance");
    EXPECT_EQ(m_textures.size(), 1u);
    EXPECT_EQ(m_instances.size(), 1u);
    expectTexture("wood");
    expectInstance("wood_instance", "wood");
}

TEST_P(TextureAlgoTest, RepeatedNameGivesANewPairReferringToTheRenamedTexture)
{
    EXPECT_EQ(create("wood"), "wood_instance");
    EXPECT_EQ(create("wood"), "wood_2_instance");
    // The same file, yet two textures: nothing is shared by file name.
    EXPECT_EQ(m_textures.size(), 2u);
    expectTexture("wood");
    expectTexture("wood_2");
    expectInstance("wood_instance", "wood");
    expectInstance("wood_2_instance", "wood_2");
}

TEST_P(TextureAlgoTest, NamesAreMadeUniqueInEachContainerAlone)
{
    // A texture named like the coming instance and an instance named like the coming texture
    // are in the other containers, so neither is in the way.
    m_textures.insert(renderer::DiskTexture2dFactory().create(
        "wood_instance", renderer::ParamArray(), m_searchPaths));
    m_instances.insert(
        renderer::TextureInstanceFactory::create("wood", renderer::ParamArray(), "other"));

    EXPECT_EQ(create("wood"), "wood_instance");
    expectTexture("wood");
    expectInstance("wood_instance", "wood");
}

TEST_P(TextureAlgoTest, TakenInstanceNameIsNumberedWhileTheTextureKeepsItsName)
{
    m_instances.insert(
        renderer::TextureInstanceFactory::create("wood_instance", renderer::ParamArray(), "other"));

    EXPECT_EQ(create("wood"), "wood_instance_2");
    expectTexture("wood");
    expectInstance("wood_instance_2", "wood");
    EXPECT_STREQ(m_instances.get_by_name("wood_instance")->get_texture_name(), "other");
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, TextureAlgoTest, ::testing::ValuesIn(kEntryPoints),
                         [](const ::testing::TestParamInfo<EntryPoint>& info)
                         { return std::string(info.param.name); });

struct NulCase
{
    const char* name;
    std::string textureName;
    std::string fileName;
    const char* message;
};

void PrintTo(const NulCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<NulCase> nulCases()
{
    using namespace std::string_literals;
    return {
        {"TextureName", "wo\0od"s, kFileName, "Texture name \"wo\\0od\" contains a NUL character."},
        {"FileName", "wood", "maps/oak.exr\0.png"s,
         "Texture file name \"maps/oak.exr\\0.png\" contains a NUL character."},
    };
}

// Both names reach appleseed as C strings, so a NUL would cut them short; nothing is made then
// (each entity draws a unique id). Every row runs through both entry points.
class TextureAlgoNulName : public ::testing::TestWithParam<std::tuple<EntryPoint, NulCase>>
{
};

TEST_P(TextureAlgoNulName, IsRefusedBeforeAnythingIsMade)
{
    const auto& [entryPoint, c] = GetParam();
    foundation::SearchPaths searchPaths;
    searchPaths.push_back_explicit_path("/project/textures");
    renderer::TextureContainer textures;
    renderer::TextureInstanceContainer instances;
    const foundation::UniqueID firstId = foundation::new_guid();
    EXPECT_EQ(
        TestUtils::exceptionText(
            [&]
            { entryPoint.create(textures, instances, searchPaths, c.textureName, c.fileName); }),
        c.message);
    EXPECT_TRUE(textures.empty());
    EXPECT_TRUE(instances.empty());
    EXPECT_EQ(foundation::new_guid(), firstId + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureAlgoNulName,
    ::testing::Combine(::testing::ValuesIn(kEntryPoints), ::testing::ValuesIn(nulCases())),
    [](const ::testing::TestParamInfo<std::tuple<EntryPoint, NulCase>>& info)
    { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

} // namespace
