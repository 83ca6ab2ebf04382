// Light and environment shaders of any model, type and name, their parameters of any name and
// kind (null, NUL characters and values of every type included), through LightAlgo and
// EnvironmentAlgo. Only Vorn::Exception escapes, with one of the documented refusals, and then
// nothing was made or warned; a conversion writes only inputs of its model, and each parameter is
// either written or warned about, once; colours and maps become entities named after the entity
// and the input; an environment names its own EDF and shader; the shader is unchanged.

#include "FuzzInput.h"

#include "VornAppleseed/EnvironmentAlgo.h"
#include "VornAppleseed/LightAlgo.h"

#include "VornScene/Shader.h"

#include "Vorn/CapturingMessageHandler.h"
#include "Vorn/MessageHandler.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/containers/dictionary.h"
#include "renderer/api/color.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/light.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <Imath/ImathMatrix.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace
{

// The models of both families, and names that are none of them.
const char* const Models[] = {"point_light",
                              "spot_light",
                              "directional_light",
                              "sun_light",
                              "max_omni_light",
                              "max_spot_light",
                              "constant_environment_edf",
                              "constant_hemisphere_environment_edf",
                              "gradient_environment_edf",
                              "hosek_environment_edf",
                              "latlong_map_environment_edf",
                              "mirrorball_map_environment_edf",
                              "osl_environment_edf",
                              "preetham_environment_edf",
                              "area_light",
                              "Point_Light",
                              ""};

// Both accepted and refused spellings. "light", "ai:light" and ":light" meet the light rule,
// "environment" and "as:environment" the environment one, and the last three neither. The type is
// drawn independently of the conversion that is called, so a light type also reaches the
// environment conversion and the reverse.
const char* const Types[] = {"light",          "ai:light", ":light", "environment",
                             "as:environment", "surface",  "lights", "light:"};

// Inputs of the models (some of each kind), and parameters of none.
const char* const Inputs[] = {"intensity",
                              "intensity_multiplier",
                              "exposure",
                              "cast_shadows",
                              "cast_indirect_light",
                              "importance_multiplier",
                              "inner_angle",
                              "irradiance",
                              "environment_edf",
                              "turbidity",
                              "radiance",
                              "radiance_multiplier",
                              "horizon_shift",
                              "sun_theta",
                              "zenith_radiance",
                              "osl_background",
                              "upper_hemi_radiance",
                              "radius",
                              "environment_shader"};

// The texts every refusal starts or ends with.
bool documentedRefusal(const std::string& text)
{
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test
    // that does not scan the rest of the text.
    const auto starts = [&](const char* start) { return text.rfind(start, 0) == 0; };
    const auto ends = [&](const char* end)
    {
        const std::string tail = end;
        // The length is compared first: for a text shorter than the tail the unsigned subtraction
        // would wrap, and compare would throw std::out_of_range.
        return text.size() >= tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The quoted middle of a refusal holds drawn names, so just the fixed opening and ending are
    // compared. The texts have to match the conversions' wording exactly: rewording a message
    // there, or adding a model that changes the end of a model list, needs the same change here.
    return text == "Light is null." || text == "Environment is null." ||
           (starts("Shader \"") && (ends(": its type must be \"light\" or end in \":light\".") ||
                                    ends(": its type must be \"environment\" or end in "
                                         "\":environment\"."))) ||
           (starts("Light model \"") && ends(", spot_light, sun_light.")) ||
           (starts("Environment model \"") && ends(", preetham_environment_edf.")) ||
           ((starts("Light name \"") || starts("Environment name \"") || starts("Parameter \"")) &&
            ends("\" contains a NUL character."));
}

// The names of the model's inputs, from its own description.
std::set<std::string> inputsOf(const foundation::DictionaryArray& metadata)
{
    std::set<std::string> result;
    for (size_t i = 0; i < metadata.size(); ++i)
        result.insert(metadata[i].get("name"));
    return result;
}

// The input names of `model`, found by asking each light and environment EDF factory for its model
// name. A name that no factory has, such as "area_light", gives an empty set, and then a single
// written parameter is enough to fail the caller's check.
std::set<std::string> modelInputs(const char* model)
{
    const renderer::ILightFactory* lights[] = {
        new renderer::PointLightFactory(),       new renderer::SpotLightFactory(),
        new renderer::DirectionalLightFactory(), new renderer::SunLightFactory(),
        new renderer::MaxOmniLightFactory(),     new renderer::MaxSpotLightFactory()};
    const renderer::IEnvironmentEDFFactory* edfs[] = {
        new renderer::ConstantEnvironmentEDFFactory(),
        new renderer::ConstantHemisphereEnvironmentEDFFactory(),
        new renderer::GradientEnvironmentEDFFactory(),
        new renderer::HosekEnvironmentEDFFactory(),
        new renderer::LatLongMapEnvironmentEDFFactory(),
        new renderer::MirrorBallMapEnvironmentEDFFactory(),
        new renderer::OSLEnvironmentEDFFactory(),
        new renderer::PreethamEnvironmentEDFFactory()};
    std::set<std::string> result;
    for (const renderer::ILightFactory* factory : lights)
    {
        // Wrapping one side in std::string compares the characters; two C strings would be
        // compared by address.
        if (std::string(factory->get_model()) == model)
            result = inputsOf(factory->get_input_metadata());
        // Every factory is released, matching or not. The array holds pointers to const, hence the
        // cast. `result` owns copies of the names, so it outlives the factory they came from.
        const_cast<renderer::ILightFactory*>(factory)->release();
    }
    for (const renderer::IEnvironmentEDFFactory* factory : edfs)
    {
        if (std::string(factory->get_model()) == model)
            result = inputsOf(factory->get_input_metadata());
        const_cast<renderer::IEnvironmentEDFFactory*>(factory)->release();
    }
    return result;
}

// Every colour, texture and instance is named from "<entity>_<input>", and made for an input set
// by the shader.
template <typename Container>
void checkMadeFor(const Container& container, const std::string& entity,
                  const VornScene::Shader& shader, const char* suffix)
{
    for (const auto& made : container)
    {
        // A prefix test, so a name may go on after the input. With entity "key" and parameter
        // "radiance" the base is "key_radiance": "key_radiance" and "key_radiance_1" pass,
        // "fill_radiance" stops the run. An empty container passes.
        const std::string name = made.get_name();
        bool found = false;
        for (const auto& parameter : shader.parameters())
        {
            const std::string base = entity + "_" + parameter.first.string() + suffix;
            found = found || name.rfind(base, 0) == 0;
        }
        FuzzInput::check(found, "an entity is not named after an input", name);
    }
}

} // namespace

// Draws one shader and its surroundings, runs one of the two conversions on them, then judges the
// outcome: first what holds for refusals and successes alike, then the refusal, and last the
// converted entity.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    const bool environment = in.boolean();
    // One value in 32 asks for a null shader. The shader is still built, because the later checks
    // read it whichever pointer was passed.
    const bool null = in.in(0, 31) == 0;
    const VornScene::ShaderPtr shader =
        new VornScene::Shader(in.boolean() ? in.pick(Models) : in.name(), in.pick(Types));
    // A name drawn twice replaces its earlier value, so the map may hold fewer entries than were
    // drawn. The count check below therefore uses the map's size.
    for (int n = in.in(0, 6); n > 0; --n)
        shader->parameters()[in.boolean() ? in.pick(Inputs) : in.name()] = in.data();
    // The fixed name lets half of the choices get past the name rules; a drawn one may be empty or
    // hold a NUL.
    const std::string name = in.boolean() ? "key" : in.name();
    const Imath::M44f matrix = in.matrix();
    const Vorn::ObjectPtr before = shader->copy();

    renderer::ColorContainer colours;
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    foundation::auto_release_ptr<renderer::Light> light;
    // A plain pointer that nothing here releases, unlike `light`, which is released on return.
    renderer::EnvironmentEDF* edf = nullptr;
    const Vorn::CapturingMessageHandlerPtr messages = new Vorn::CapturingMessageHandler();
    bool converted = false;
    {
        // Capturing is limited to this block, so `messages` holds what the conversion said and
        // nothing from the checks after it. It takes the place of the silence that Source sets up.
        const Vorn::MessageHandler::Scope scope(messages);
        // FuzzInput::onlyVornExceptions would accept any text that is not empty. Here the text
        // itself must be a known refusal, so the handlers are written out. The last one needs no
        // return value, as fail() does not return.
        converted = [&]
        {
            try
            {
                if (environment)
                    edf = VornAppleseed::EnvironmentAlgo::convert(null ? nullptr : shader.get(),
                                                                  name, matrix, *scene);
                else
                    light.reset(VornAppleseed::LightAlgo::convert(null ? nullptr : shader.get(),
                                                                  name, matrix, colours));
                return true;
            }
            catch (const Vorn::Exception& e)
            {
                FuzzInput::check(documentedRefusal(e.what()), "an undocumented refusal", e.what());
                return false;
            }
            catch (const std::exception& e)
            {
                FuzzInput::fail("an exception other than Vorn::Exception escaped", e.what());
            }
        }();
    }
    // Placed before the early return so that it covers refusals too: a conversion that throws
    // halfway must also leave its input alone.
    FuzzInput::check(shader->isEqualTo(before.get()), "the shader changed");

    // Counts every captured message, whatever its level.
    const size_t warnings = messages->messages().size();
    if (!converted)
    {
        FuzzInput::check(warnings == 0, "a refusal warned");
        // A conversion has to refuse before it adds anything, or clean up after itself; a colour
        // left in `colours` or in the scene by a late throw is caught here.
        FuzzInput::check(colours.empty() && scene->colors().empty() && scene->textures().empty() &&
                             scene->environment_edfs().empty() &&
                             scene->environment_shaders().empty() && !scene->get_environment(),
                         "a refusal made something");
        // A documented refusal is a good outcome, and there is no entity to look at.
        return 0;
    }

    // Past the early return, the pointer for the chosen family has been set. The cast gives both
    // branches the common base type, which the conditional operator could not find by itself.
    const renderer::Entity& entity =
        environment ? static_cast<const renderer::Entity&>(*edf) : *light;
    const std::set<std::string> inputs = modelInputs(shader->getName().c_str());
    const renderer::ParamArray& params = entity.get_parameters();
    for (const auto& item : params.strings())
        FuzzInput::check(inputs.count(item.key()) == 1, "a parameter of no input", item.key());
    // With four parameters, three written and one warned about give 3 + 1 = 4. One dropped
    // silently gives 3, and one both written and warned about gives 5. A string the conversion
    // adds on its own also breaks the sum.
    FuzzInput::check(params.strings().size() + warnings == shader->parameters().size(),
                     "a parameter neither written nor warned once");

    // The light conversion is given `colours` and the environment conversion the scene, so for an
    // environment this first call has nothing to check. The prefix is the entity's own name, not
    // the requested one.
    checkMadeFor(colours, entity.get_name(), *shader, "");
    checkMadeFor(scene->colors(), entity.get_name(), *shader, "");
    checkMadeFor(scene->textures(), entity.get_name(), *shader, "");
    checkMadeFor(scene->texture_instances(), entity.get_name(), *shader, "");
    FuzzInput::check(scene->textures().size() == scene->texture_instances().size(),
                     "a texture without its instance");
    if (environment)
    {
        const renderer::Environment* made = scene->get_environment();
        // `made` is tested first because the scene may have no environment. The EDF is compared by
        // address: it must be the very object that was returned, not another of the same name.
        FuzzInput::check(made && made->get_uncached_environment_edf() == edf &&
                             made->get_uncached_environment_shader() != nullptr,
                         "the environment does not name its own EDF and shader");
    }
    else
    {
        // The name must come through exactly. A name with a NUL would be cut short by the C string
        // and fail here, so it has to be refused earlier.
        FuzzInput::check(name == light->get_name(), "the light is not named as asked", name);
    }
    return 0;
}
