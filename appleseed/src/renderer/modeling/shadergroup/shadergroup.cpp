#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shaderconnection.h"
#include "renderer/modeling/shadergroup/shaderparam.h"

#include "foundation/utility/string.h"
#include "renderer/global/globallogger.h"
#include "renderer/utility/paramarray.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <locale>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <system_error>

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

std::string trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(Whitespace);
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(Whitespace) - begin + 1);
}

// The whitespace-separated tokens of a text, one at a time, without copying.
class Tokens
{
public:
    explicit Tokens(const std::string_view text) : m_text(text) {}

    // False when no token is left.
    bool next(std::string_view& token)
    {
        const size_t begin = m_text.find_first_not_of(Whitespace, m_position);
        if (begin == std::string_view::npos)
        {
            m_position = m_text.size();
            return false;
        }
        m_position = std::min(m_text.find_first_of(Whitespace, begin), m_text.size());
        token = m_text.substr(begin, m_position - begin);
        return true;
    }

private:
    std::string_view m_text;
    size_t m_position = 0;
};

size_t count_tokens(const std::string_view text)
{
    Tokens tokens(text);
    std::string_view token;
    size_t count = 0;
    while (tokens.next(token))
        ++count;
    return count;
}

bool count_fits(const TypeRule& rule, const size_t count)
{
    if (rule.m_is_array)
        return count > 0 && count % rule.m_arity == 0;
    return count == rule.m_arity || (rule.m_accepts_single && count == 1);
}

// The count rule of a keyword, as text, for `count` values that break it.
std::string count_error(const TypeRule& rule, const size_t count)
{
    const std::string got = ", got " + std::to_string(count);
    if (rule.m_is_array)
    {
        if (rule.m_arity == 1)
            return "expected at least 1 value" + got;
        return "expected a positive multiple of " + std::to_string(rule.m_arity) + " values" + got;
    }
    if (rule.m_accepts_single)
        return "expected 1 or " + std::to_string(rule.m_arity) + " values" + got;
    return "expected " + std::to_string(rule.m_arity) + (rule.m_arity == 1 ? " value" : " values") +
           got;
}

// Under the classic global locale numbers are read and written without a stream, giving exactly
// what a default-constructed stream gives there; under any other locale the streams are used.

// Whether a classic stream reading a float consumes all of `token`: an optional sign, digits
// with at most one decimal point, then, after at least one digit, an optional exponent ("e" or
// "E", an optional sign, digits). What it consumes must still convert whole ("1e", "." do not).
bool is_float_syntax(const std::string_view token)
{
    size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        ++i;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    while (i < token.size())
    {
        const char c = token[i++];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point && !exponent)
            point = true;
        else if ((c == 'e' || c == 'E') && digits && !exponent)
        {
            exponent = true;
            if (i < token.size() && (token[i] == '+' || token[i] == '-'))
                ++i;
        }
        else
            return false;
    }
    return true;
}

// Reads a float as a classic stream does: the text it consumes is converted by strtof in the C
// locale; no conversion, or an infinite result, fails (a result that underflows is kept).
bool read_classic_float(const std::string_view token, float& value)
{
    if (!is_float_syntax(token))
        return false;
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char buffer[64];
    std::string long_text;
    const char* text = buffer;
    if (token.size() < sizeof buffer)
    {
        std::memcpy(buffer, token.data(), token.size());
        buffer[token.size()] = '\0';
    }
    else
    {
        long_text.assign(token);
        text = long_text.c_str();
    }
    char* end = nullptr;
    value = strtof_l(text, &end, c_locale);
    return end != text && *end == '\0' && !std::isinf(value);
}

// Reads an int as a classic stream does: an optional sign and decimal digits, in range.
bool read_classic_int(std::string_view token, int& value)
{
    // from_chars takes a minus sign but no plus sign.
    const bool plus = !token.empty() && token.front() == '+';
    if (plus)
        token.remove_prefix(1);
    if (token.empty() || (plus && (token.front() < '0' || token.front() > '9')))
        return false;
    const char* const end = token.data() + token.size();
    const std::from_chars_result read = std::from_chars(token.data(), end, value);
    return read.ec == std::errc() && read.ptr == end;
}

// Appends the normalised form of one number token (what to_string() gives for the value that
// from_string() reads); false when it is not a number of the kind.
bool append_number(const ValueKind kind, const std::string_view token, const bool classic,
                   std::string& result)
{
    if (!classic)
    {
        try
        {
            const std::string text(token);
            result += kind == ValueKind::Int
                          ? foundation::to_string(foundation::from_string<int>(text))
                          : foundation::to_string(foundation::from_string<float>(text));
            return true;
        }
        catch (const foundation::ExceptionStringConversionError&)
        {
            return false;
        }
    }
    char buffer[32];
    std::to_chars_result written;
    if (kind == ValueKind::Int)
    {
        int value;
        if (!read_classic_int(token, value))
            return false;
        written = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    else
    {
        float value;
        if (!read_classic_float(token, value))
            return false;
        // A stream writes a float as the double it widens to, in general notation with six
        // significant digits.
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                std::chars_format::general, 6);
    }
    result.append(buffer, written.ptr);
    return true;
}

// Parses one OSL parameter text into its get_value_as_string() form. On failure returns false
// and puts the reason into `result`.
bool parse_osl_value(const std::string& text, const bool classic, std::string& result)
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

    if (rule->m_kind == ValueKind::String)
    {
        const std::string rest =
            keyword_end == std::string::npos ? std::string() : text.substr(keyword_end);
        result = keyword + " " + trim(rest);
        return true;
    }

    const std::string_view rest = keyword_end == std::string::npos
                                      ? std::string_view()
                                      : std::string_view(text).substr(keyword_end);
    const size_t count = count_tokens(rest);
    if (!count_fits(*rule, count))
    {
        result = count_error(*rule, count);
        return false;
    }
    result = keyword;
    Tokens tokens(rest);
    std::string_view token;
    while (tokens.next(token))
    {
        result += ' ';
        const size_t value_begin = result.size();
        if (!append_number(rule->m_kind, token, classic, result))
        {
            result = "invalid value \"";
            result += token;
            result += '"';
            return false;
        }
        // One value stands for all of an element's.
        if (rule->m_accepts_single && count == 1)
        {
            const std::string value = result.substr(value_begin - 1);
            for (size_t i = 1; i < rule->m_arity; ++i)
                result += value;
        }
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
    const bool classic = std::locale() == std::locale::classic();
    std::string result;
    for (const auto& item : params.strings())
    {
        if (parse_osl_value(item.value(), classic, result))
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
    : Entity(get_class_uid())
{
    const std::string_view names[] = {src_layer, src_param, dst_layer, dst_param};
    size_t starts[4];
    m_names.reserve(names[0].size() + names[1].size() + names[2].size() + names[3].size() + 4);
    for (size_t i = 0; i < 4; ++i)
    {
        starts[i] = m_names.size();
        m_names += names[i];
        m_names += '\0';
    }
    m_src_param = starts[1];
    m_dst_layer = starts[2];
    m_dst_param = starts[3];

    // "src_layer.src_param->dst_layer.dst_param"
    std::string name;
    name.reserve(m_names.size() + 2);
    name.append(names[0]).append(".").append(names[1]).append("->");
    name.append(names[2]).append(".").append(names[3]);
    set_name(name.c_str());
}

ShaderConnection::~ShaderConnection() = default;

void ShaderConnection::release()
{
    delete this;
}

const char* ShaderConnection::get_src_layer() const
{
    return m_names.c_str();
}

const char* ShaderConnection::get_src_param() const
{
    return m_names.c_str() + m_src_param;
}

const char* ShaderConnection::get_dst_layer() const
{
    return m_names.c_str() + m_dst_layer;
}

const char* ShaderConnection::get_dst_param() const
{
    return m_names.c_str() + m_dst_param;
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
