/*
 * Turns the parameters of a shader into inputs of an appleseed entity model, letting the model's
 * metadata decide which value types each input takes. read() first maps input names to the kinds
 * they accept, then walks the parameters once, sending each value to the parameter texts, the
 * colours or the files, or adding a warning. Neither refuse function is called from read(), which
 * takes a shader and a model already settled on. A refusal leaves by exception, so no partial
 * result reaches the caller.
 */
#include "ModelInputs.h"

#include "NulCharacters.h"
#include "ParameterText.h"

#include "VornScene/Shader.h"

#include "Vorn/Exception.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/TypedData.h"

#include "foundation/utility/containers/dictionary.h"

#include <algorithm>
#include <map>

namespace
{

using VornAppleseed::NulCharacters::shown;

// What an input takes, as its metadata says: every input takes some literal values, and a
// colour input the name of an entity too.
struct InputKind
{
    // Several flags may be set at once. The value types behind them do not overlap, so the order
    // in which read() tests them does not change where a value goes.
    bool numbers = false;
    bool booleans = false;
    // Entity names and texts, or image file names when `files` is set.
    bool strings = false;
    // Without this flag a Color3fData value is dropped with a warning, even on an input of type
    // "color".
    bool colours = false;
    bool files = false;
    // The kinds of value taken, for the warnings.
    const char* takes = "";
};

// The size test matters: an input listing both "color" and "texture_instance" has two entries and
// gives false, so its strings stay entity names.
bool onlyTextureInstances(const foundation::StringDictionary& entityTypes)
{
    return entityTypes.size() == 1 && entityTypes.exist("texture_instance");
}

InputKind kindOf(const foundation::Dictionary& input, bool mapsAreFiles)
{
    InputKind kind;
    const foundation::StringDictionary& strings = input.strings();
    // An input without a "type" gets an empty text, matches none of the names below and ends in
    // the last branch, which takes numbers and strings.
    const std::string type = strings.exist("type") ? strings.get("type") : "";
    if (type == "numeric")
    {
        kind.numbers = true;
        kind.takes = "a number (FloatData, DoubleData or IntData)";
    }
    else if (type == "boolean")
    {
        kind.booleans = true;
        kind.takes = "a boolean (BoolData)";
    }
    else if (type == "entity")
    {
        kind.strings = true;
        kind.takes = "an entity name (StringData)";
    }
    else if (type == "colormap" || type == "color")
    {
        // Used when the metadata has no "entity_types"; static, so that the reference below stays
        // valid. Both colours and files then come out false, leaving numbers and entity names.
        static const foundation::StringDictionary none;
        const foundation::StringDictionary& entityTypes =
            input.dictionaries().exist("entity_types")
                ? input.dictionaries().get("entity_types").strings()
                : none;
        kind.numbers = true;
        kind.strings = true;
        kind.colours = entityTypes.exist("color");
        // Never true together with colours: a sole "texture_instance" entry leaves no room for
        // "color". The branches below therefore only choose the wording.
        kind.files = mapsAreFiles && onlyTextureInstances(entityTypes);
        if (kind.colours)
        {
            kind.takes = "a number, a colour or an entity name (FloatData, DoubleData, IntData, "
                         "Color3fData or StringData)";
        }
        else if (kind.files)
        {
            kind.takes = "a number or an image file name (FloatData, DoubleData, IntData or "
                         "StringData)";
        }
        else
        {
            kind.takes = "a number or an entity name (FloatData, DoubleData, IntData or "
                         "StringData)";
        }
    }
    else
    {
        // "text", and any kind this library does not know: appleseed parses the text itself.
        kind.numbers = true;
        kind.strings = true;
        kind.takes = "a number or a text (FloatData, DoubleData, IntData or StringData)";
    }
    return kind;
}

// The model's inputs by name.
std::map<std::string, InputKind> inputKinds(const foundation::DictionaryArray& metadata,
                                            bool mapsAreFiles)
{
    std::map<std::string, InputKind> result;
    for (size_t i = 0; i < metadata.size(); ++i)
    {
        const foundation::Dictionary& input = metadata[i];
        if (input.strings().exist("name"))
        {
            // emplace keeps the first entry when two inputs share a name. Inputs without a name
            // cannot be matched to a parameter and are skipped.
            result.emplace(input.strings().get("name"), kindOf(input, mapsAreFiles));
        }
    }
    return result;
}

// The text of a number value, as appleseed's own to_string writes it (the parameter text
// rules); false for any other value.
bool numberText(const Vorn::Data& value, std::string& text)
{
    VornAppleseed::ParameterText::Text number;
    switch (value.typeId())
    {
    case Vorn::FloatDataTypeId:
        number << static_cast<const Vorn::FloatData&>(value).readable();
        break;
    case Vorn::DoubleDataTypeId:
        number << static_cast<const Vorn::DoubleData&>(value).readable();
        break;
    case Vorn::IntDataTypeId:
        number << static_cast<const Vorn::IntData&>(value).readable();
        break;
    default:
        // `text` is left untouched here, so read() can go on to try the other kinds.
        return false;
    }
    text = number.str();
    return true;
}

} // namespace

void VornAppleseed::ModelInputs::refuseShader(const VornScene::Shader* shader,
                                              const std::string& name, const Family& family)
{
    // Must come first, since the checks below read the shader.
    if (!shader)
    {
        throw Vorn::Exception(std::string(family.what) + " is null.");
    }
    const std::string& type = shader->getType();
    const std::string suffix = std::string(":") + family.type;
    // The colon is part of the suffix: with family type "light", "x:light" passes and "spotlight"
    // does not. The size is compared first because the unsigned subtraction would wrap for a type
    // shorter than the suffix.
    const bool prefixed = type.size() >= suffix.size() &&
                          type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0;
    if (type != family.type && !prefixed)
    {
        throw Vorn::Exception("Shader \"" + shown(shader->getName()) + "\" of type \"" +
                              shown(type) + "\" is not " + family.article +
                              ": its type must be \"" + family.type + "\" or end in \"" + suffix +
                              "\".");
    }
    NulCharacters::refuse((std::string(family.what) + " name").c_str(), name);
}

void VornAppleseed::ModelInputs::refuseModel(const std::string& model,
                                             std::vector<std::string> models, const Family& family)
{
    // `models` is taken by value, so sorting leaves the caller's list in its order.
    std::sort(models.begin(), models.end());
    std::string list;
    for (const std::string& known : models)
    {
        list += (list.empty() ? "" : ", ") + known;
    }
    throw Vorn::Exception(std::string(family.what) + " model \"" + shown(model) +
                          "\" is not one of appleseed's: " + list + ".");
}

VornAppleseed::ModelInputs::Inputs
VornAppleseed::ModelInputs::read(const VornScene::Shader& shader, const std::string& name,
                                 const std::string& model,
                                 const foundation::DictionaryArray& metadata, const Family& family)
{
    const std::map<std::string, InputKind> kinds = inputKinds(metadata, family.mapsAreFiles);
    // The name is quoted without shown(), which relies on refuseShader() having already thrown for
    // a name holding a NUL.
    const std::string subject = std::string(family.what) + " \"" + name + "\"";

    Inputs result;
    std::vector<std::string> warnings;
    for (const auto& [key, value] : shader.parameters())
    {
        const std::string& input = key.string();
        const auto found = kinds.find(input);
        if (found == kinds.end())
        {
            // This name comes from the shader and matched no input, so it may hold anything;
            // shown() keeps a NUL from cutting the message short.
            warnings.push_back(subject + " of model " + model + " has no input \"" + shown(input) +
                               "\": ignored.");
            continue;
        }
        const InputKind& kind = found->second;
        // A null value gets the invalid type id, so it fails each type test below and ends in the
        // last branch. The casts there can then dereference `value`.
        const Vorn::TypeId type = value ? value->typeId() : Vorn::InvalidTypeId;
        std::string text;
        // numberText() both tests and converts: on an input that also takes strings, a StringData
        // value makes it return false and falls through to the string branch.
        if (kind.numbers && value && numberText(*value, text))
        {
            result.params.insert(input.c_str(), text.c_str());
        }
        else if (kind.booleans && type == Vorn::BoolDataTypeId)
        {
            // appleseed's own text of a bool.
            const bool on = static_cast<const Vorn::BoolData&>(*value).readable();
            result.params.insert(input.c_str(), on ? "true" : "false");
        }
        else if (kind.colours && type == Vorn::Color3fDataTypeId)
        {
            result.colours.emplace_back(input,
                                        static_cast<const Vorn::Color3fData&>(*value).readable());
        }
        else if (kind.strings && type == Vorn::StringDataTypeId)
        {
            const std::string& string = static_cast<const Vorn::StringData&>(*value).readable();
            // appleseed would keep the string only up to its first NUL.
            if (NulCharacters::holds(string))
            {
                // Tested beforehand so that the message's opening words are built only for a
                // string to be refused. The throw also discards the warnings gathered so far.
                NulCharacters::refuse(("Parameter \"" + input + "\" string value").c_str(), string);
            }
            if (kind.files)
            {
                result.files.emplace_back(input, string);
            }
            else
            {
                result.params.insert(input.c_str(), string.c_str());
            }
        }
        else
        {
            // The input is not inserted at all, which is what leaves appleseed's default in force.
            warnings.push_back(subject + " input \"" + input + "\" takes " + kind.takes + ", not " +
                               (value ? value->typeName() : "a null value") +
                               ": left to its default.");
        }
    }

    // Reached only when no parameter was refused; the warnings go out in the parameters' order.
    for (const std::string& warning : warnings)
    {
        Vorn::msg(Vorn::MessageHandler::Warning, family.context, warning);
    }
    return result;
}
