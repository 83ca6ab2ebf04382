// The bundled appleseed layer's parameter dictionaries and OSL parameter parser on arbitrary text.
// Dictionaries behave as a map of their last inserted values, copies and merges included. Every
// parameter text is either taken (and the text it is taken as parses back to itself) or refused
// with exactly one error line naming the shader, the layer and the parameter; nothing else
// escapes.

#include "FuzzInput.h"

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

// Whether parameter "p" of text `value` is taken, the text it is taken as in `parsed`, and in
// `errors` the number of error lines written.
bool parse(const std::string& value, std::string& parsed, size_t& errors)
{
    renderer::ParamArray params;
    params.insert("p", value.c_str());
    appleseed_test::GlobalLogCapture log;
    const foundation::auto_release_ptr<renderer::ShaderGroup> group =
        renderer::ShaderGroupFactory::create("group");
    group->add_shader("shader", "Test/shader", "layer", params);
    errors = log.texts().size();
    const std::string prefix =
        "while defining shader \"Test/shader\" of layer \"layer\": parameter \"p\": ";
    for (const std::string& line : log.texts())
    {
        FuzzInput::check(line.compare(0, prefix.size(), prefix) == 0,
                         "an error line of another form", line);
    }
    const renderer::ShaderParam* param =
        group->shaders().get_by_index(0)->shader_params().get_by_name("p");
    if (param)
        parsed = param->get_value_as_string();
    return param != nullptr;
}

void fuzzDictionaries(FuzzInput::Source& in)
{
    foundation::Dictionary dictionary, other;
    std::map<std::string, std::string> model, otherModel;
    for (int n = in.in(0, 12); n > 0; --n)
    {
        // The dictionaries take C strings: a NUL ends the key or the value there.
        const std::string key = in.name().c_str(), value = in.text(8).c_str();
        const bool first = in.boolean();
        (first ? dictionary : other).insert(key.c_str(), value.c_str());
        (first ? model : otherModel)[key] = value;
    }
    foundation::Dictionary child;
    child.insert("k", "v");
    dictionary.insert("child", child);

    const foundation::Dictionary copy = dictionary;
    FuzzInput::check(copy == dictionary, "a copy differs");
    dictionary.merge(other);
    for (const auto& entry : otherModel)
        model[entry.first] = entry.second;
    FuzzInput::check(dictionary.strings().size() == model.size(), "merge lost or made strings");
    for (const auto& entry : model)
    {
        FuzzInput::check(dictionary.strings().exist(entry.first.c_str()) &&
                             dictionary.get(entry.first.c_str()) == entry.second,
                         "a string is not the last one inserted", entry.first);
    }
    FuzzInput::check(dictionary.dictionaries().exist("child"), "merge lost a child");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    fuzzDictionaries(in);

    const char* keywords[] = {"color",    "float",   "int",      "matrix",  "normal", "point",
                              "vector",   "string",  "color[]",  "float[]", "int[]",  "matrix[]",
                              "normal[]", "point[]", "vector[]", "colour",  ""};
    std::string text = in.boolean() ? std::string(in.pick(keywords)) + " " : std::string();
    text += in.text(64);

    std::string parsed;
    size_t errors = 0;
    if (parse(text, parsed, errors))
    {
        FuzzInput::check(errors == 0, "a taken text was also reported", text);
        std::string again;
        FuzzInput::check(parse(parsed, again, errors) && again == parsed,
                         "the taken form does not parse back to itself", parsed);
    }
    else
    {
        FuzzInput::check(errors == 1, "a refused text is not reported exactly once", text);
    }
    return 0;
}
