#include "VornAppleseed/TextureAlgo.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <string>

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

const EntryPoint kEntryPoints[] = {
    {"texture", &VornAppleseed::TextureAlgo::createTextureEntity, nullptr},
    {"alpha map", &VornAppleseed::TextureAlgo::createAlphaMapTextureEntity, "detect"},
};

// Relative, with a space and a percent sign: the name must reach appleseed untouched.
const char* const kFileName = "maps/oak 100%.exr";

class TextureAlgoTest : public ::testing::Test
{
protected:
    TextureAlgoTest() { m_searchPaths.push_back_explicit_path("/project/textures"); }

    std::string create(const EntryPoint& entryPoint, const std::string& textureName)
    {
        return entryPoint.create(m_textures, m_instances, m_searchPaths, textureName, kFileName);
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
    void expectInstance(const EntryPoint& entryPoint, const std::string& instanceName,
                        const std::string& textureName) const
    {
        SCOPED_TRACE("instance " + instanceName);
        const renderer::TextureInstance* instance = m_instances.get_by_name(instanceName.c_str());
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->get_texture_name(), textureName);
        EXPECT_EQ(instance->get_transform(), foundation::Transformf::identity());
        renderer::ParamArray expected;
        if (entryPoint.alphaMode)
            expected.insert("alpha_mode", entryPoint.alphaMode);
        EXPECT_EQ(instance->get_parameters(), expected);
    }

    foundation::SearchPaths m_searchPaths;
    renderer::TextureContainer m_textures;
    renderer::TextureInstanceContainer m_instances;
};

TEST_F(TextureAlgoTest, CreatesATextureAndAnInstanceReferringToIt)
{
    for (const EntryPoint& entryPoint : kEntryPoints)
    {
        SCOPED_TRACE(entryPoint.name);
        m_textures.clear();
        m_instances.clear();

        EXPECT_EQ(create(entryPoint, "wood"), "wood_instance");
        EXPECT_EQ(m_textures.size(), 1u);
        EXPECT_EQ(m_instances.size(), 1u);
        expectTexture("wood");
        expectInstance(entryPoint, "wood_instance", "wood");
    }
}

TEST_F(TextureAlgoTest, RepeatedNameGivesANewPairReferringToTheRenamedTexture)
{
    for (const EntryPoint& entryPoint : kEntryPoints)
    {
        SCOPED_TRACE(entryPoint.name);
        m_textures.clear();
        m_instances.clear();

        EXPECT_EQ(create(entryPoint, "wood"), "wood_instance");
        EXPECT_EQ(create(entryPoint, "wood"), "wood_2_instance");
        // The same file, yet two textures: nothing is shared by file name.
        EXPECT_EQ(m_textures.size(), 2u);
        expectTexture("wood");
        expectTexture("wood_2");
        expectInstance(entryPoint, "wood_instance", "wood");
        expectInstance(entryPoint, "wood_2_instance", "wood_2");
    }
}

TEST_F(TextureAlgoTest, NamesAreMadeUniqueInEachContainerAlone)
{
    for (const EntryPoint& entryPoint : kEntryPoints)
    {
        SCOPED_TRACE(entryPoint.name);
        m_textures.clear();
        m_instances.clear();
        // A texture named like the coming instance and an instance named like the coming texture
        // are in the other containers, so neither is in the way.
        m_textures.insert(renderer::DiskTexture2dFactory().create(
            "wood_instance", renderer::ParamArray(), m_searchPaths));
        m_instances.insert(
            renderer::TextureInstanceFactory::create("wood", renderer::ParamArray(), "other"));

        EXPECT_EQ(create(entryPoint, "wood"), "wood_instance");
        expectTexture("wood");
        expectInstance(entryPoint, "wood_instance", "wood");
    }
}

TEST_F(TextureAlgoTest, TakenInstanceNameIsNumberedWhileTheTextureKeepsItsName)
{
    for (const EntryPoint& entryPoint : kEntryPoints)
    {
        SCOPED_TRACE(entryPoint.name);
        m_textures.clear();
        m_instances.clear();
        m_instances.insert(renderer::TextureInstanceFactory::create(
            "wood_instance", renderer::ParamArray(), "other"));

        EXPECT_EQ(create(entryPoint, "wood"), "wood_instance_2");
        expectTexture("wood");
        expectInstance(entryPoint, "wood_instance_2", "wood");
        EXPECT_STREQ(m_instances.get_by_name("wood_instance")->get_texture_name(), "other");
    }
}

} // namespace
