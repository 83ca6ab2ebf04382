// Parameter maps of every value type (null included) through the four parameter conversions.
// Only a name or string value holding a NUL is refused, and always; the inputs are unchanged; the
// plain conversions agree with each other and write only the map's keys; every OSL text is one
// appleseed's parser takes back unchanged, unless it is one of the texts known to be refused (an
// empty array, a value that is not a number).

#include "FuzzInput.h"

#include "VornAppleseed/ParameterAlgo.h"

#include "appleseed/LogCapture.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace
{

// Texts the parser refuses by design: arrays need at least one value, and numbers are finite.
bool refusedByDesign(const std::string& text)
{
    const bool emptyArray = text.size() >= 3 && text.compare(text.size() - 3, 3, "[] ") == 0;
    return emptyArray || text.find("nan") != std::string::npos ||
           text.find("inf") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    std::map<Vorn::InternedString, Vorn::DataPtr> parameters;
    std::map<Vorn::InternedString, Vorn::DataPtr> copies;
    // A ParamArray keeps C strings, so a NUL in a name or a string value must be refused.
    bool holdsNul = false;
    for (int n = in.in(0, 6); n > 0; --n)
    {
        const std::string name = in.name();
        const Vorn::DataPtr value = in.data();
        parameters[name] = value;
        copies[name] = value ? Vorn::runTimeCast<Vorn::Data>(value->copy()) : nullptr;
    }
    for (const auto& [name, value] : parameters)
    {
        const bool nulValue =
            value && value->typeId() == Vorn::StringDataTypeId &&
            Vorn::runTimeCast<const Vorn::StringData>(value.get())->readable().find('\0') !=
                std::string::npos;
        holdsNul = holdsNul || nulValue || name.string().find('\0') != std::string::npos;
    }

    // True when `convert` refused the map for a NUL character; any other refusal stops the run.
    const auto refused = [](auto&& convert)
    {
        try
        {
            convert();
            return false;
        }
        catch (const Vorn::Exception& e)
        {
            FuzzInput::check(std::string(e.what()).find("\" contains a NUL character.") !=
                                 std::string::npos,
                             "a parameter conversion threw", e.what());
            return true;
        }
    };
    renderer::ParamArray plain, osl;
    const bool plainRefused =
        refused([&] { plain = VornAppleseed::ParameterAlgo::convertParams(parameters); });
    const bool oslRefused =
        refused([&] { osl = VornAppleseed::ParameterAlgo::convertShaderParameters(parameters); });
    FuzzInput::check(plainRefused == holdsNul && oslRefused == holdsNul,
                     "a NUL character was not refused, or refused where there is none");

    for (const auto& entry : plain.strings())
    {
        const auto found = parameters.find(entry.key());
        FuzzInput::check(found != parameters.end(), "convertParams wrote a key of its own",
                         entry.key());
        renderer::ParamArray one;
        VornAppleseed::ParameterAlgo::setParam(entry.key(), found->second.get(), one);
        FuzzInput::check(one.strings().size() == 1 &&
                             std::string(one.get(entry.key())) == entry.value(),
                         "setParam and convertParams disagree", entry.key());
    }
    // The two plain forms agree wherever both write a value, bools apart ("1" against "true").
    for (const auto& parameter : parameters)
    {
        const char* key = parameter.first.c_str();
        if (!plain.strings().exist(key) ||
            Vorn::runTimeCast<const Vorn::BoolData>(parameter.second.get()))
            continue;
        const std::string text = VornAppleseed::ParameterAlgo::dataToString(parameter.second);
        FuzzInput::check(text == plain.get(key), "dataToString and convertParams disagree",
                         "\"" + parameter.first.string() + "\" written \"" + text + "\"");
    }

    // Every text through the bundled layer's OSL parser, one parameter at a time.
    for (const auto& entry : osl.strings())
    {
        renderer::ParamArray one;
        one.insert(entry.key(), entry.value());
        appleseed_test::GlobalLogCapture log;
        const foundation::auto_release_ptr<renderer::ShaderGroup> group =
            renderer::ShaderGroupFactory::create("group");
        group->add_shader("shader", "Test/shader", "layer", one);
        const renderer::Shader& shader = *group->shaders().get_by_index(0);
        const renderer::ShaderParam* parsed = shader.shader_params().get_by_name(entry.key());
        const std::string text = entry.value();
        if (parsed)
        {
            const bool isString = text.compare(0, 7, "string ") == 0;
            FuzzInput::check(isString || parsed->get_value_as_string() == text,
                             "the parser reads an OSL text back differently", text);
        }
        else
        {
            FuzzInput::check(refusedByDesign(text), "the parser refuses an OSL text", text);
            FuzzInput::check(log.texts().size() == 1, "a refused text is not reported once", text);
        }
    }

    for (const auto& parameter : parameters)
    {
        const Vorn::DataPtr& copy = copies[parameter.first];
        FuzzInput::check(parameter.second ? parameter.second->isEqualTo(copy.get()) : !copy,
                         "an input value changed", parameter.first.string());
    }
    return 0;
}
