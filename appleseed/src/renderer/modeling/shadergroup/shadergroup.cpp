#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shaderconnection.h"
#include "renderer/modeling/shadergroup/shaderparam.h"

#include "foundation/utility/string.h"
#include "renderer/global/globallogger.h"
#include "renderer/utility/paramarray.h"

#include <cstring>
#include <string>
#include <vector>

namespace renderer
{

namespace
{

const char* const Whitespace = " \t\n\v\f\r";

enum class ValueKind
{
    Float,
    Int,
    String
};

// How the values of one OSL type keyword are read.
struct TypeRule
{
    const char* m_keyword;
    ValueKind m_kind;
    size_t m_arity;        // values per element
    bool m_is_array;       // any positive number of elements
    bool m_accepts_single; // one value stands for all of an element's values
};

const TypeRule TypeRules[] = {
    {"color", ValueKind::Float, 3, false, true},    {"color[]", ValueKind::Float, 3, true, false},
    {"float", ValueKind::Float, 1, false, false},   {"float[]", ValueKind::Float, 1, true, false},
    {"int", ValueKind::Int, 1, false, false},       {"int[]", ValueKind::Int, 1, true, false},
    {"matrix", ValueKind::Float, 16, false, false}, {"matrix[]", ValueKind::Float, 16, true, false},
    {"normal", ValueKind::Float, 3, false, false},  {"normal[]", ValueKind::Float, 3, true, false},
    {"point", ValueKind::Float, 3, false, false},   {"point[]", ValueKind::Float, 3, true, false},
    {"vector", ValueKind::Float, 3, false, false},  {"vector[]", ValueKind::Float, 3, true, false},
    {"string", ValueKind::String, 0, false, false}};

const TypeRule* find_type_rule(const std::string& keyword)
{
    for (const TypeRule& rule : TypeRules)
    {
        if (keyword == rule.m_keyword)
            return &rule;
    }
    return nullptr;
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t begin = text.find_first_not_of(Whitespace);
    while (begin != std::string::npos)
    {
        const size_t end = text.find_first_of(Whitespace, begin);
        tokens.push_back(text.substr(begin, end - begin));
        begin = text.find_first_not_of(Whitespace, end);
    }
    return tokens;
}

std::string trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(Whitespace);
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(Whitespace) - begin + 1);
}

// The count rule of a keyword, as text, when `count` values break it; empty when they do not.
std::string check_count(const TypeRule& rule, const size_t count)
{
    const std::string got = ", got " + std::to_string(count);
    if (rule.m_is_array)
    {
        if (count > 0 && count % rule.m_arity == 0)
            return std::string();
        if (rule.m_arity == 1)
            return "expected at least 1 value" + got;
        return "expected a positive multiple of " + std::to_string(rule.m_arity) + " values" + got;
    }
    if (count == rule.m_arity || (rule.m_accepts_single && count == 1))
        return std::string();
    if (rule.m_accepts_single)
        return "expected 1 or " + std::to_string(rule.m_arity) + " values" + got;
    return "expected " + std::to_string(rule.m_arity) + (rule.m_arity == 1 ? " value" : " values") +
           got;
}

// The normalised form of one number token; throws ExceptionStringConversionError.
std::string normalise_number(const ValueKind kind, const std::string& token)
{
    if (kind == ValueKind::Int)
        return foundation::to_string(foundation::from_string<int>(token));
    return foundation::to_string(foundation::from_string<float>(token));
}

// Parses one OSL parameter text into its get_value_as_string() form. On failure returns false
// and puts the reason into `result`.
bool parse_osl_value(const std::string& text, std::string& result)
{
    const size_t keyword_begin = text.find_first_not_of(Whitespace);
    const size_t keyword_end = text.find_first_of(Whitespace, keyword_begin);
    const std::string keyword = keyword_begin == std::string::npos
                                    ? std::string()
                                    : text.substr(keyword_begin, keyword_end - keyword_begin);
    const TypeRule* rule = find_type_rule(keyword);
    if (!rule)
    {
        result = "unknown type \"" + keyword + "\"";
        return false;
    }

    const std::string rest =
        keyword_end == std::string::npos ? std::string() : text.substr(keyword_end);
    if (rule->m_kind == ValueKind::String)
    {
        result = keyword + " " + trim(rest);
        return true;
    }

    std::vector<std::string> tokens = split(rest);
    result = check_count(*rule, tokens.size());
    if (!result.empty())
        return false;
    for (std::string& token : tokens)
    {
        try
        {
            token = normalise_number(rule->m_kind, token);
        }
        catch (const foundation::ExceptionStringConversionError&)
        {
            result = "invalid value \"" + token + "\"";
            return false;
        }
    }
    if (rule->m_accepts_single && tokens.size() == 1)
        tokens.resize(rule->m_arity, tokens.front());

    result = keyword;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        result += ' ';
        result += tokens[i];
    }
    if (rule->m_is_array)
        result += ' ';
    return true;
}

foundation::UniqueID shader_param_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

} // namespace

ShaderParam::ShaderParam(const char* name, const std::string& value_as_string)
    : Entity(shader_param_class_uid()), m_value_as_string(value_as_string)
{
    set_name(name);
}

ShaderParam::~ShaderParam() = default;

void ShaderParam::release()
{
    delete this;
}

std::string ShaderParam::get_value_as_string() const
{
    return m_value_as_string;
}

foundation::UniqueID Shader::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Shader::Shader(const char* type, const char* shader, const char* layer, const ParamArray& params)
    : Entity(get_class_uid(), params), m_type(type), m_shader(shader), m_shader_params(this)
{
    set_name(layer);
    for (const auto& item : params.strings())
    {
        std::string result;
        if (parse_osl_value(item.value(), result))
        {
            m_shader_params.insert(
                foundation::auto_release_ptr<ShaderParam>(new ShaderParam(item.key(), result)));
        }
        else
        {
            RENDERER_LOG_ERROR("while defining shader \"%s\" of layer \"%s\": parameter \"%s\": %s",
                               shader, layer, item.key(), result.c_str());
        }
    }
}

Shader::~Shader() = default;

void Shader::release()
{
    delete this;
}

const char* Shader::get_type() const
{
    return m_type.c_str();
}

const char* Shader::get_shader() const
{
    return m_shader.c_str();
}

const char* Shader::get_layer() const
{
    return get_name();
}

const ShaderParamContainer& Shader::shader_params() const
{
    return m_shader_params;
}

foundation::UniqueID ShaderConnection::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

ShaderConnection::ShaderConnection(const char* src_layer, const char* src_param,
                                   const char* dst_layer, const char* dst_param)
    : Entity(get_class_uid()), m_src_layer(src_layer), m_src_param(src_param),
      m_dst_layer(dst_layer), m_dst_param(dst_param)
{
    set_name((m_src_layer + "." + m_src_param + "->" + m_dst_layer + "." + m_dst_param).c_str());
}

ShaderConnection::~ShaderConnection() = default;

void ShaderConnection::release()
{
    delete this;
}

const char* ShaderConnection::get_src_layer() const
{
    return m_src_layer.c_str();
}

const char* ShaderConnection::get_src_param() const
{
    return m_src_param.c_str();
}

const char* ShaderConnection::get_dst_layer() const
{
    return m_dst_layer.c_str();
}

const char* ShaderConnection::get_dst_param() const
{
    return m_dst_param.c_str();
}

foundation::UniqueID ShaderGroup::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

ShaderGroup::ShaderGroup(const char* name)
    : ConnectableEntity(get_class_uid()), m_shaders(this), m_connections(this)
{
    set_name(name);
}

ShaderGroup::~ShaderGroup() = default;

void ShaderGroup::release()
{
    delete this;
}

void ShaderGroup::add_shader(const char* type, const char* name, const char* layer,
                             const ParamArray& params)
{
    m_shaders.insert(foundation::auto_release_ptr<Shader>(new Shader(type, name, layer, params)));
}

void ShaderGroup::add_connection(const char* src_layer, const char* src_param,
                                 const char* dst_layer, const char* dst_param)
{
    m_connections.insert(foundation::auto_release_ptr<ShaderConnection>(
        new ShaderConnection(src_layer, src_param, dst_layer, dst_param)));
}

const ShaderContainer& ShaderGroup::shaders() const
{
    return m_shaders;
}

const ShaderConnectionContainer& ShaderGroup::shader_connections() const
{
    return m_connections;
}

const char* ShaderGroupFactory::get_model()
{
    return "shadergroup";
}

foundation::auto_release_ptr<ShaderGroup> ShaderGroupFactory::create(const char* name)
{
    return foundation::auto_release_ptr<ShaderGroup>(new ShaderGroup(name));
}

} // namespace renderer
