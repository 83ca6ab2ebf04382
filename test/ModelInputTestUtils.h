#ifndef VORNAPPLESEED_TEST_MODEL_INPUT_TEST_UTILS_H
#define VORNAPPLESEED_TEST_MODEL_INPUT_TEST_UTILS_H

// What the light and environment tests share: a shader of a model, converted through the entry
// point of its family (LightAlgo for lights, EnvironmentAlgo for environment EDFs), with what the
// conversion made, threw and warned.

#include "ModelInputCases.h"
#include "ParamArrayTestUtils.h"
#include "TestUtils.h"

#include "VornAppleseed/EnvironmentAlgo.h"
#include "VornAppleseed/LightAlgo.h"

#include "VornScene/Shader.h"

#include "Vorn/Data.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/light.h"
#include "renderer/api/scene.h"

#include <Imath/ImathMatrix.h>

#include <map>
#include <string>
#include <vector>

namespace ModelInputTestUtils
{

using ModelInputCases::Family;

typedef std::map<std::string, Vorn::DataPtr> Parameters;

// The shader type each family converts.
inline const char* shaderType(Family family)
{
    return family == Family::Light ? "light" : "environment";
}

inline VornScene::ShaderPtr makeShader(const std::string& model, const std::string& type,
                                       const Parameters& parameters = {})
{
    VornScene::ShaderPtr shader = new VornScene::Shader(model, type);
    for (const auto& [name, value] : parameters)
        shader->parameters()[name] = value;
    return shader;
}

// One conversion, run at construction. Lights go with a colour container of their own;
// environments into a new scene, whose colours are the ones looked at.
class Conversion
{
public:
    Conversion(Family family, const VornScene::ConstShaderPtr& shader,
               const std::string& name = "key", const Imath::M44f& transform = Imath::M44f())
        : m_scene(renderer::SceneFactory::create())
    {
        TestUtils::CapturedMessages captured;
        thrown = TestUtils::exceptionText(
            [&]
            {
                if (family == Family::Light)
                {
                    m_light.reset(VornAppleseed::LightAlgo::convert(shader.get(), name, transform,
                                                                    m_lightColours));
                    entity = m_light.get();
                }
                else
                {
                    edf = VornAppleseed::EnvironmentAlgo::convert(shader.get(), name, transform,
                                                                  *m_scene);
                    entity = edf;
                }
            });
        messages = captured.lines();
        m_colours = family == Family::Light ? &m_lightColours : &m_scene->colors();
    }

    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    // The converted entity's parameters as "key=value"; none when the conversion was refused.
    std::vector<std::string> params() const
    {
        return entity ? ParamArrayTestUtils::entries(entity->get_parameters())
                      : std::vector<std::string>();
    }

    const renderer::ColorContainer& colours() const { return *m_colours; }
    renderer::Scene& scene() const { return *m_scene; }
    const renderer::Light* light() const { return m_light.get(); }

    // "<no exception>" when none was thrown.
    std::string thrown;
    // As TestUtils::CapturedMessages::lines() writes them.
    std::vector<std::string> messages;
    // The light or the EDF; null when refused.
    const renderer::Entity* entity = nullptr;
    // The EDF (environments only), owned by the scene.
    renderer::EnvironmentEDF* edf = nullptr;

private:
    foundation::auto_release_ptr<renderer::Scene> m_scene;
    renderer::ColorContainer m_lightColours;
    foundation::auto_release_ptr<renderer::Light> m_light;
    const renderer::ColorContainer* m_colours = nullptr;
};

} // namespace ModelInputTestUtils

#endif // VORNAPPLESEED_TEST_MODEL_INPUT_TEST_UTILS_H
