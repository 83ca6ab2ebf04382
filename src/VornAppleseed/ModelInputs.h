#ifndef VORNAPPLESEED_MODEL_INPUTS_H
#define VORNAPPLESEED_MODEL_INPUTS_H

// Private to the library: a toolkit shader that names an appleseed entity model (a light, an
// environment EDF) and sets its inputs, read against the model's own input metadata, so that the
// kinds of value each input takes are appleseed's, whichever appleseed the library is built
// against. Shared by LightAlgo and EnvironmentAlgo, which differ only in their words and in what
// a texture-only input takes from a string.

#include "renderer/api/utility.h"

#include <Imath/ImathColor.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace foundation
{
class DictionaryArray;
} // namespace foundation

namespace VornScene
{
class Shader;
} // namespace VornScene

namespace VornAppleseed
{
namespace ModelInputs
{

// What a converter calls its shaders and entities in its messages.
struct Family
{
    // The shader argument, in "<What> is null.": "Light".
    const char* what;
    // The shader type it converts, alone or after a renderer prefix: "light", "environment".
    const char* type;
    // Its name in the type refusal's text: "a light", "an environment".
    const char* article;
    // The warnings' context: "LightAlgo::convert".
    const char* context;
    // True when an input that takes texture instances only reads a string as an image file to
    // make a texture of (the caller's business); false when it takes the string as the name of a
    // texture instance.
    bool mapsAreFiles;
};

// Refuses (Vorn::Exception) a null shader, a shader of another type and an entity name holding a
// NUL, in that order:
// - "<What> is null."
// - "Shader \"<shader name>\" of type \"<type>\" is not <article>: its type must be \"<type>\" or
//   end in \":<type>\"."
// - "<What> name \"<name>\" contains a NUL character."
void refuseShader(const VornScene::Shader* shader, const std::string& name, const Family& family);

// Throws Vorn::Exception "<What> model \"<model>\" is not one of appleseed's: <models, ", ">.",
// the models sorted.
[[noreturn]] void refuseModel(const std::string& model, std::vector<std::string> models,
                              const Family& family);

// The factory of `factories` whose model is `model`; refuses any other model (refuseModel).
template <typename Factory, size_t N>
const Factory& findFactory(const Factory* const (&factories)[N], const std::string& model,
                           const Family& family)
{
    std::vector<std::string> models;
    for (const Factory* factory : factories)
    {
        if (model == factory->get_model())
        {
            return *factory;
        }
        models.push_back(factory->get_model());
    }
    refuseModel(model, models, family);
}

// The shader's parameters as the model's inputs.
struct Inputs
{
    // The texts of every input set by a number, a boolean or a string (an entity name, a text).
    renderer::ParamArray params;
    // Inputs set by a colour that is to become a colour entity (or a grey's number), in the
    // parameters' order.
    std::vector<std::pair<std::string, Imath::Color3f>> colours;
    // Inputs set by an image file name that is to become a texture and its instance (only with
    // mapsAreFiles), in the parameters' order.
    std::vector<std::pair<std::string, std::string>> files;
};

// Reads every parameter of `shader` against `metadata`, the model's input metadata. A parameter
// the model has no input for, or whose value is of a kind the input cannot take, is left out
// with one warning each through Vorn::msg (context family.context), sent only once the whole
// shader has been read: a refusal gives no warning. Refuses, before any warning (Vorn::Exception):
// - "Parameter \"<input>\" string value \"<text>\" contains a NUL character."
Inputs read(const VornScene::Shader& shader, const std::string& name, const std::string& model,
            const foundation::DictionaryArray& metadata, const Family& family);

} // namespace ModelInputs
} // namespace VornAppleseed

#endif // VORNAPPLESEED_MODEL_INPUTS_H
